; The 64-bit installer of the Windows build, made by scripts/windows-dist with
;   makensis -DVERSION=... -DSTAGE=... -DOUTFILE=... -DREMOVALS=... -DICON=... installer.nsi
; STAGE is the unpacked zip; REMOVALS a file of the uninstaller's Delete and RMDir lines, one for
; each file and folder of STAGE, so that it removes what it put there and nothing else of the
; folder the user chose; ICON polivista's icon file, which the build puts in polivista.exe, for
; the installer and the uninstaller. For the user only, without administrator rights: everything goes under
; the user's own folders and HKEY_CURRENT_USER.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define KEY_UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\polivista"
!define KEY_CLASSES "Software\Classes"

Name "Polivista ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\polivista"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; PROGRAM as one of the programs that "Open with" offers for .asc files.
!macro OpenWith PROGRAM
  WriteRegStr HKCU "${KEY_CLASSES}\Applications\${PROGRAM}.exe\shell\open\command" "" \
    '"$INSTDIR\${PROGRAM}.exe" "%1"'
  WriteRegStr HKCU "${KEY_CLASSES}\Applications\${PROGRAM}.exe\SupportedTypes" ".asc" ""
  WriteRegStr HKCU "${KEY_CLASSES}\.asc\OpenWithList\${PROGRAM}.exe" "" ""
!macroend

!macro NoLongerOpenWith PROGRAM
  DeleteRegKey HKCU "${KEY_CLASSES}\Applications\${PROGRAM}.exe"
  DeleteRegKey HKCU "${KEY_CLASSES}\.asc\OpenWithList\${PROGRAM}.exe"
!macroend

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The menu's entries, as on Linux: polivista on the torus, dudidaz on the knot, each with its
  ; program's own icon; started in the installed folder.
  CreateDirectory "$SMPROGRAMS\Polivista"
  CreateShortcut "$SMPROGRAMS\Polivista\Polivista.lnk" "$INSTDIR\polivista.exe" \
    '"$INSTDIR\models\toro.asc"' "$INSTDIR\polivista.exe" 0
  CreateShortcut "$SMPROGRAMS\Polivista\Dudidaz (faces in file order).lnk" \
    "$INSTDIR\dudidaz.exe" '"$INSTDIR\models\nudo.asc"' "$INSTDIR\dudidaz.exe" 0

  !insertmacro OpenWith polivista
  !insertmacro OpenWith dudidaz

  ; The entry in the list of installed programs, with polivista's icon.
  WriteRegStr HKCU "${KEY_UNINSTALL}" "DisplayName" "Polivista ${VERSION}"
  WriteRegStr HKCU "${KEY_UNINSTALL}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY_UNINSTALL}" "DisplayIcon" "$INSTDIR\polivista.exe"
  WriteRegStr HKCU "${KEY_UNINSTALL}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY_UNINSTALL}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY_UNINSTALL}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY_UNINSTALL}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY_UNINSTALL}" "NoRepair" 1
SectionEnd

Section Uninstall
  SetShellVarContext current
  !include "${REMOVALS}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Polivista\Polivista.lnk"
  Delete "$SMPROGRAMS\Polivista\Dudidaz (faces in file order).lnk"
  RMDir "$SMPROGRAMS\Polivista"

  !insertmacro NoLongerOpenWith polivista
  !insertmacro NoLongerOpenWith dudidaz
  DeleteRegKey /ifempty HKCU "${KEY_CLASSES}\.asc\OpenWithList"
  DeleteRegKey /ifempty HKCU "${KEY_CLASSES}\.asc"
  DeleteRegKey HKCU "${KEY_UNINSTALL}"
SectionEnd
