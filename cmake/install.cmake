# Installation, laid out as Debian lays out a package of section games (the directories are
# set in the top CMakeLists.txt): the programs in PREFIX/games, their window module in
# PREFIX/lib/games/polivista, the bundled models in PREFIX/share/games/polivista/models, the
# manual pages and the documents in PREFIX/share/..., with directories of mode 0755 whatever the
# umask. An installed program needs nothing from the source or the build tree. The `uninstall`
# target removes what the last installation from this build put in place.

# Installing builds nothing (nor does CPack, which installs through the same target): it takes
# the tree as the build left it, so that an installation as root makes nothing in it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Two components, a package each: the demo (polivista), and the converter (ascconv, with its
# page, its completion and its own copyright and changelog), so that who wants only the demo
# needs none of the converter's libraries. The licence file is neither: the packages state it in
# their copyright files instead.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME polivista)

set(INSTALLED_PROGRAMS polivista dudidaz)
set(INSTALLED_PAGES polivista.6)
# The directories of the files installed by target and by directory (those of the pages and the
# documents follow from their names).
set(INSTALLED_DIRECTORIES ${INSTALL_GAMES_DIR} ${INSTALL_MODELS_DIR})
set(INSTALL_ASCCONV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ascconv)
set(ASCCONV_BUILT OFF)
if(TARGET ascconv)
  set(ASCCONV_BUILT ON)
  list(APPEND INSTALLED_DIRECTORIES ${CMAKE_INSTALL_MANDIR}/man1 ${INSTALL_ASCCONV_DOC_DIR})
endif()
# The window module and the thumbnailer, both private to the programs.
list(APPEND INSTALLED_DIRECTORIES ${INSTALL_MODULE_DIR})
# The desktop's files: the entries, the metainfo, the MIME type, the thumbnailer's entry, the
# icons in the hicolor theme's sizes, and ascconv's completion; in DATAROOTDIR (share), where the
# desktop looks for them, not in the programs' own DATADIR (share/games).
set(INSTALL_APPLICATIONS_DIR ${CMAKE_INSTALL_DATAROOTDIR}/applications)
set(INSTALL_METAINFO_DIR ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
set(INSTALL_MIME_DIR ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages)
set(INSTALL_THUMBNAILERS_DIR ${CMAKE_INSTALL_DATAROOTDIR}/thumbnailers)
set(INSTALL_COMPLETIONS_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
list(APPEND INSTALLED_DIRECTORIES ${INSTALL_APPLICATIONS_DIR} ${INSTALL_METAINFO_DIR}
     ${INSTALL_MIME_DIR} ${INSTALL_THUMBNAILERS_DIR})
foreach(size IN LISTS ICON_SIZES)
  list(APPEND INSTALLED_DIRECTORIES ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
list(APPEND INSTALLED_DIRECTORIES ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
if(TARGET ascconv)
  list(APPEND INSTALLED_DIRECTORIES ${INSTALL_COMPLETIONS_DIR})
endif()

set(PACKAGE_MAINTAINER
    "polivista developers <maintainers@polivista.org>")

# The metainfo's release: the version, and the date of the changelog's entry.
file(STRINGS cmake/debian/changelog.in signature REGEX "^ -- .*, [0-9]+ [A-Z][a-z][a-z] [0-9]+ ")
string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) " found "${signature}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(NOT found OR month LESS 0)
  message(FATAL_ERROR "cmake/debian/changelog.in has no signature line with a date")
endif()
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${month}" digits)
if(digits EQUAL 1)
  set(month "0${month}")
endif()
set(day "${CMAKE_MATCH_1}")
string(LENGTH "${day}" digits)
if(digits EQUAL 1)
  set(day "0${day}")
endif()
set(RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${day}")
configure_file(desktop/polivista.metainfo.xml.in polivista.metainfo.xml @ONLY)

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE:
# the lines after the copyright line, each indented by a blank, an empty one written as " .".
file(READ LICENSE license)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" found "${license}")
if(NOT found)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the licence text")
endif()
set(COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" LICENSE_TEXT " ${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " LICENSE_TEXT "${LICENSE_TEXT}")
configure_file(cmake/debian/copyright.in copyright @ONLY)

# First the directories, of mode 0755 whatever the umask (CMake's own follow the umask), then
# the pages and the changelog, filled in with the directories of that installation when it
# runs, and compressed.
configure_file(cmake/install-texts.cmake.in install-texts.cmake @ONLY)
install(CODE "include(\"${CMAKE_BINARY_DIR}/install-texts.cmake\")")
if(TARGET ascconv)
  install(CODE "include(\"${CMAKE_BINARY_DIR}/install-texts.cmake\")" COMPONENT ascconv)
  install(TARGETS ascconv RUNTIME DESTINATION ${INSTALL_GAMES_DIR} COMPONENT ascconv)
endif()

install(TARGETS ${INSTALLED_PROGRAMS} RUNTIME DESTINATION ${INSTALL_GAMES_DIR})
# A shared object is not run: mode 0644.
if(TARGET pc_window)
  install(TARGETS pc_window LIBRARY DESTINATION ${INSTALL_MODULE_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
install(TARGETS polivista-thumbnailer RUNTIME DESTINATION ${INSTALL_MODULE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/polivista.metainfo.xml DESTINATION ${INSTALL_METAINFO_DIR})
install(FILES desktop/polivista-mime.xml DESTINATION ${INSTALL_MIME_DIR} RENAME polivista.xml)
foreach(name IN LISTS ICON_NAMES)
  foreach(size IN LISTS ICON_SIZES)
    install(FILES ${ICON_DIR}/${size}x${size}/apps/${name}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${ICON_DIR}/scalable/apps/${name}.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
endforeach()
if(TARGET ascconv)
  install(FILES desktop/ascconv.bash-completion DESTINATION ${INSTALL_COMPLETIONS_DIR}
          RENAME ascconv COMPONENT ascconv)
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${INSTALL_ASCCONV_DOC_DIR}
          COMPONENT ascconv)
endif()
install(DIRECTORY models/ DESTINATION ${INSTALL_MODELS_DIR} FILES_MATCHING PATTERN "*.asc")
install(FILES README.md ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# The notes of the last installation that `uninstall` reads, and the one CPack's installation of
# the package's component writes, made here, so that they are whoever builds': an installation
# or a `make deb` as root writes into them and leaves the build tree its owner's.
foreach(note install_manifest.txt install_directories.txt install_manifest_polivista.txt
             install_manifest_ascconv.txt)
  if(NOT EXISTS "${CMAKE_BINARY_DIR}/${note}")
    file(TOUCH "${CMAKE_BINARY_DIR}/${note}")
  endif()
endforeach()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)
