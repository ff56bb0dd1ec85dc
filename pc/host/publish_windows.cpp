// Publishing on Windows: the file is written under a hidden name beside the target, made with
// sharing for deletion so that it can be renamed onto the target (MoveFileExW) while it stays
// open, as a GIF's is between its frames. Names are UTF-8. Windows has no symbolic links that a
// user makes as a rule, no unnamed files and no modes to keep.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "pc/host/publish.h"

namespace {

// The hidden files not yet renamed, for HostPublishRemovePending.
constexpr int PendingSlots = 4;
struct Pending {
  wchar_t name[MAX_PATH * 2];
  std::atomic<bool> taken;
};
Pending pending[PendingSlots];

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring text(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), size);
  return text;
}

// The C library's error number nearest to the system's error, for the reason's words.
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
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EACCES;
  }
}

bool Refuse(HostPublishFailure& failure, HostPublishRefusal refusal, int error = 0) {
  failure = {refusal, error};
  return false;
}

bool SystemError(HostPublishFailure& failure) {
  return Refuse(failure, HostPublishRefusal::SystemError, ErrnoOf(GetLastError()));
}

HANDLE Create(const std::wstring& name, DWORD disposition) {
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return a != INVALID_HANDLE_VALUE && b != INVALID_HANDLE_VALUE &&
         GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// What may not be replaced: a directory, a device, or the file a standard stream writes to.
bool MayReplace(const std::wstring& name, bool& exists, HostPublishFailure& failure) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) return true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Refuse(failure, HostPublishRefusal::Directory);
  }
  const HANDLE found =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (found == INVALID_HANDLE_VALUE) return true;
  HostPublishRefusal refusal = HostPublishRefusal::None;
  if (GetFileType(found) != FILE_TYPE_DISK) {
    refusal = HostPublishRefusal::Device;
  } else if (SameFile(found, GetStdHandle(STD_OUTPUT_HANDLE))) {
    refusal = HostPublishRefusal::StandardOutput;
  } else if (SameFile(found, GetStdHandle(STD_ERROR_HANDLE))) {
    refusal = HostPublishRefusal::StandardError;
  }
  CloseHandle(found);
  return refusal == HostPublishRefusal::None || Refuse(failure, refusal);
}

// `.NAME.` and six random letters or digits, beside `target`.
std::string HiddenName(const std::string& target) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  const size_t slash = target.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(0, start) + "." + target.substr(start) + ".";
  unsigned mixed = (GetCurrentProcessId() * 2654435761u) ^ GetTickCount() ^ (counter++ * 40503u);
  for (int i = 0; i < 6; ++i, mixed /= sizeof Letters - 1) {
    name += Letters[mixed % (sizeof Letters - 1)];
  }
  return name;
}

bool TakeDescriptor(HANDLE handle, HostPublishedFile& file, HostPublishFailure& failure) {
  file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (file.fd >= 0) return true;
  CloseHandle(handle);
  return Refuse(failure, HostPublishRefusal::SystemError, EMFILE);
}

// The hidden file, made and noted for HostPublishRemovePending.
HANDLE MakeHidden(HostPublishedFile& file) {
  int slot = 0;
  while (slot < PendingSlots && pending[slot].taken) ++slot;
  if (slot == PendingSlots) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = HiddenName(file.target);
    const std::wstring wide = Wide(hidden);
    const HANDLE made = Create(wide, CREATE_NEW);
    if (made != INVALID_HANDLE_VALUE) {
      if (wide.size() < std::size(pending[slot].name)) {
        wide.copy(pending[slot].name, wide.size());
        pending[slot].name[wide.size()] = L'\0';
        pending[slot].taken = true;
        file.pendingSlot = slot;
      }
      file.temporary = hidden;
      return made;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

void ForgetPending(HostPublishedFile& file) {
  if (file.pendingSlot >= 0) pending[file.pendingSlot].taken = false;
  file.pendingSlot = -1;
  file.temporary.clear();
}

}  // namespace

bool HostPublishOpen(const std::string& name, HostPublishInPlace inPlace, HostPublishedFile& file,
                     HostPublishFailure& failure) {
  file = {};
  failure = {};
  file.target = name;
  bool exists = false;
  if (!MayReplace(Wide(name), exists, failure)) return false;
  HANDLE handle = MakeHidden(file);
  if (handle != INVALID_HANDLE_VALUE) return TakeDescriptor(handle, file, failure);
  // A folder that cannot take a new file, holding a file that can be written.
  if (inPlace == HostPublishInPlace::WhereOnlyTheFileIsWritable && exists &&
      GetLastError() == ERROR_ACCESS_DENIED) {
    handle = Create(Wide(name), TRUNCATE_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) {
      file.inPlace = true;
      return TakeDescriptor(handle, file, failure);
    }
  }
  return SystemError(failure);
}

bool HostPublishCommit(HostPublishedFile& file, HostPublishFailure& failure) {
  failure = {};
  if (file.temporary.empty()) return true;
  if (!MoveFileExW(Wide(file.temporary).c_str(), Wide(file.target).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    return SystemError(failure);
  }
  ForgetPending(file);
  return true;
}

void HostPublishAbandon(HostPublishedFile& file) {
  if (!file.temporary.empty()) DeleteFileW(Wide(file.temporary).c_str());
  if (file.inPlace) DeleteFileW(Wide(file.target).c_str());
  file.inPlace = false;
  ForgetPending(file);
}

// A file still open goes once the process has closed it, at its end.
void HostPublishRemovePending() {
  for (Pending& slot : pending) {
    if (slot.taken) DeleteFileW(slot.name);
    slot.taken = false;
  }
}

// Windows's ends from outside are the console's events and a fault that nothing handles, which
// the programs' exit handlers take care of (pc/exit_signals_windows.cpp); a program without them
// keeps its hidden files.
void HostPublishRemovePendingOnSignals() {}
