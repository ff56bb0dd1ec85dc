// Publishing on POSIX systems: O_TMPFILE and linkat where the file system has them, a hidden
// name renamed onto the target elsewhere.
#include "pc/host/publish.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/host/ending_signals.h"

namespace {

constexpr int MostLinks = 40;  // as the kernel follows, before ELOOP

// The hidden files not yet renamed, for a signal handler to remove: a slot's name is written
// before it is marked taken, with every signal held, and freed once the file is renamed or gone.
constexpr int PendingSlots = 4;
struct Pending {
  char name[PATH_MAX + 16];
  std::atomic<bool> taken;
};
Pending pending[PendingSlots];
std::atomic<pid_t> pendingOwner{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// Runs `make` with every signal held, so that a signal that ends the program finds either no
// hidden file or its name in a slot; false, with errno, when `make` fails or no slot is free.
template <typename Make>
bool MakePending(const std::string& name, HostPublishedFile& file, Make make) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  int slot = 0;
  while (slot < PendingSlots && pending[slot].taken) ++slot;
  bool made = false;
  int error = ENFILE;
  if (slot < PendingSlots && name.size() < sizeof pending[slot].name) {
    made = make();
    error = errno;
    if (made) {
      std::memcpy(pending[slot].name, name.c_str(), name.size() + 1);
      pendingOwner = getpid();
      pending[slot].taken = true;
      file.pendingSlot = slot;
      file.temporary = name;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return made;
}

void ForgetPending(HostPublishedFile& file) {
  if (file.pendingSlot >= 0) pending[file.pendingSlot].taken = false;
  file.pendingSlot = -1;
  file.temporary.clear();
}

std::string Directory(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// `.NAME.` and six random letters or digits, beside `target`.
std::string HiddenName(const std::string& target) {
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    // No random source: the process, the time and a count, which differ from one try to the
    // next.
    static uint64_t tries = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t mixed = (static_cast<uint64_t>(getpid()) << 40) ^
                           static_cast<uint64_t>(now.tv_nsec) ^ (++tries * 0x9E3779B97F4A7C15ULL);
    for (size_t i = 0; i < sizeof random; ++i)
      random[i] = static_cast<unsigned char>(mixed >> 8 * i);
  }
  std::string name = Directory(target) + "." + target.substr(target.rfind('/') + 1) + ".";
  for (const unsigned char byte : random) name += Letters[byte % (sizeof Letters - 1)];
  return name;
}

// The file that `name` stands for: the name itself, or the end of its symbolic links, which
// need not exist yet. False, with errno, for a loop of links or one that cannot be read.
bool FollowLinks(const std::string& name, std::string& target) {
  target = name;
  for (int i = 0; i < MostLinks; ++i) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISLNK(status.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link);
    if (length < 0 || static_cast<size_t>(length) >= sizeof link) return false;
    const std::string to(link, static_cast<size_t>(length));
    target = to.starts_with('/') ? to : Directory(target) + to;
  }
  errno = ELOOP;
  return false;
}

bool Refuse(HostPublishFailure& failure, HostPublishRefusal refusal, int error = 0) {
  failure = {refusal, error};
  return false;
}

bool SystemError(HostPublishFailure& failure) {
  return Refuse(failure, HostPublishRefusal::SystemError, errno != 0 ? errno : EIO);
}

HostPublishRefusal NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return HostPublishRefusal::Directory;
  if (S_ISFIFO(mode)) return HostPublishRefusal::Fifo;
  if (S_ISSOCK(mode)) return HostPublishRefusal::Socket;
  return HostPublishRefusal::Device;
}

bool IsFileOf(int fd, const struct stat& status) {
  struct stat open {};
  return fstat(fd, &open) == 0 && open.st_dev == status.st_dev && open.st_ino == status.st_ino;
}

// What stands under the name, followed through every link as the kernel follows them (those of
// /proc included, which lead to a pipe or a socket as readily as to a file): nothing, or a file
// that may be replaced.
bool MayReplace(const std::string& name, bool& exists, struct stat& status,
                HostPublishFailure& failure) {
  exists = stat(name.c_str(), &status) == 0;
  if (!exists) return errno == ENOENT || SystemError(failure);
  if (!S_ISREG(status.st_mode)) return Refuse(failure, NotAFile(status.st_mode));
  if (IsFileOf(STDOUT_FILENO, status)) return Refuse(failure, HostPublishRefusal::StandardOutput);
  if (IsFileOf(STDERR_FILENO, status)) return Refuse(failure, HostPublishRefusal::StandardError);
  return true;
}

// The new file takes the mode (and, where it may, the owner and group) of the file it replaces,
// or the mode a file created under the name would have had.
void TakeModeOf(int fd, const struct stat* replaced) {
  if (replaced == nullptr) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
    [[maybe_unused]] const int group = fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
  }
  fchmod(fd, replaced->st_mode & 07777);
}

// A file system without unnamed files says so in one of these, as the kernel's age has it.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool OpenHidden(HostPublishedFile& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = HiddenName(file.target);
    const bool made = MakePending(hidden, file, [&] {
      file.fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      return file.fd >= 0;
    });
    if (made || errno != EEXIST) return made;
  }
  return false;
}

// A file the directory cannot take a new file beside, but which can be written itself.
bool OpenInPlace(HostPublishedFile& file, HostPublishFailure& failure) {
  file.fd = open(file.target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (file.fd < 0) return SystemError(failure);
  file.inPlace = true;
  struct stat status {};
  if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file.fd);
    file.fd = -1;
    file.inPlace = false;
    return Refuse(failure, NotAFile(status.st_mode));
  }
  return true;
}

// The unnamed file given a name: through its descriptor where the process may (AT_EMPTY_PATH
// needs a privilege on older kernels), else through /proc.
bool Link(int fd, const std::string& name) {
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Linked under a hidden name and renamed onto the file it replaces.
bool LinkOver(HostPublishedFile& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = HiddenName(file.target);
    if (MakePending(hidden, file, [&] { return Link(file.fd, hidden); })) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool RenameOntoTarget(HostPublishedFile& file, HostPublishFailure& failure) {
  if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) return SystemError(failure);
  ForgetPending(file);
  return true;
}

void OnEndingSignal(int signal) {
  HostPublishRemovePending();
  HostEndBySignal(signal);
}

}  // namespace

bool HostPublishOpen(const std::string& name, HostPublishInPlace inPlace, HostPublishedFile& file,
                     HostPublishFailure& failure) {
  file = {};
  failure = {};
  bool exists = false;
  struct stat status {};
  if (!MayReplace(name, exists, status, failure)) return false;
  if (!FollowLinks(name, file.target)) return SystemError(failure);
  const std::string directory = Directory(file.target);
  file.fd =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  file.unnamed = file.fd >= 0;
  if (!file.unnamed && NoUnnamedFiles(errno)) OpenHidden(file);
  if (file.fd < 0) {
    const int error = errno;
    const bool directoryRefuses = error == EACCES || error == EPERM || error == EROFS;
    if (inPlace == HostPublishInPlace::WhereOnlyTheFileIsWritable && exists && directoryRefuses &&
        access(file.target.c_str(), W_OK) == 0) {
      return OpenInPlace(file, failure);
    }
    return Refuse(failure, HostPublishRefusal::SystemError, error);
  }
  TakeModeOf(file.fd, exists ? &status : nullptr);
  return true;
}

bool HostPublishCommit(HostPublishedFile& file, HostPublishFailure& failure) {
  failure = {};
  if (file.unnamed) {
    if (Link(file.fd, file.target)) {
      file.unnamed = false;
      return true;
    }
    if (errno != EEXIST || !LinkOver(file)) return SystemError(failure);
    file.unnamed = false;
  }
  return file.temporary.empty() || RenameOntoTarget(file, failure);
}

void HostPublishAbandon(HostPublishedFile& file) {
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  if (file.inPlace) unlink(file.target.c_str());
  file.unnamed = false;
  file.inPlace = false;
  ForgetPending(file);
}

void HostPublishRemovePending() {
  if (getpid() != pendingOwner) return;
  for (Pending& slot : pending) {
    if (slot.taken) unlink(slot.name);
    slot.taken = false;
  }
}

void HostPublishRemovePendingOnSignals() {
  HostCatchEndingSignals(OnEndingSignal);
}
