// Publishing on Windows: the temporary file is made beside the name with sharing for deletion,
// so that it can be renamed onto the name (MoveFileExW) while it stays open, as the GIF's is.
// Windows has no symbolic links that a user makes as a rule, and no modes to keep.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/capture/publish.h"

namespace {

wchar_t pending[MAX_PATH * 4] = {};
volatile sig_atomic_t pendingSet = 0;

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring text(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), size);
  return text;
}

// The C library's error number nearest to the system's error, for the reason's text.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EACCES;
  }
}

bool Refuse(std::string& reason, const char* why) {
  reason = why;
  return false;
}

bool RefuseForError(std::string& reason) {
  return Refuse(reason, std::strerror(ErrnoOf(GetLastError())));
}

HANDLE Create(const std::wstring& name, DWORD disposition) {
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A name beside the target that no file has yet, and the file made under it.
HANDLE MakeTemporary(const std::string& target, std::string& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(
        suffix, sizeof suffix, ".%06X",
        static_cast<unsigned>(GetCurrentProcessId() * 7919u + GetTickCount() + counter++) &
            0xFFFFFFu);
    temporary = target + suffix;
    const std::wstring wide = Wide(temporary);
    const HANDLE file = Create(wide, CREATE_NEW);
    if (file != INVALID_HANDLE_VALUE) {
      pendingSet = 0;
      wcsncpy(pending, wide.c_str(), std::size(pending) - 1);
      pendingSet = 1;
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

bool TakeDescriptor(HANDLE handle, PcPublishedFile& file, std::string& reason) {
  file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (file.fd >= 0) return true;
  CloseHandle(handle);
  return Refuse(reason, std::strerror(EMFILE));
}

}  // namespace

bool PcPublishOpen(const std::string& name, PcPublishedFile& file, std::string& reason) {
  file = {};
  file.target = name;
  const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Refuse(reason, "es un directorio, no un fichero");
  }
  std::string temporary;
  HANDLE handle = MakeTemporary(name, temporary);
  if (handle != INVALID_HANDLE_VALUE) {
    file.temporary = temporary;
    return TakeDescriptor(handle, file, reason);
  }
  // A folder that cannot take the temporary file, holding a file that can be written.
  if (exists && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = Create(Wide(name), TRUNCATE_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) return TakeDescriptor(handle, file, reason);
  }
  return RefuseForError(reason);
}

bool PcPublishCommit(PcPublishedFile& file, std::string& reason) {
  if (file.temporary.empty()) return true;
  if (!MoveFileExW(Wide(file.temporary).c_str(), Wide(file.target).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    RefuseForError(reason);
    PcPublishAbandon(file);
    return false;
  }
  pendingSet = 0;
  file.temporary.clear();
  return true;
}

void PcPublishAbandon(PcPublishedFile& file) {
  DeleteFileW(Wide(file.temporary.empty() ? file.target : file.temporary).c_str());
  pendingSet = 0;
  file.temporary.clear();
}

// The file is still open: it goes once the process has closed it, at its end.
void PcPublishRemovePending() {
  if (pendingSet) DeleteFileW(pending);
  pendingSet = 0;
}
