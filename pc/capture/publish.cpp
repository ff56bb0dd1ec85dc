#include "pc/capture/publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr int MostLinks = 40;  // as the kernel follows, before ELOOP

// The temporary file's name while it exists, for a signal handler to remove: written before the
// file is made and cleared once it is renamed or removed.
char pending[PATH_MAX + 8] = {};
volatile sig_atomic_t pendingSet = 0;

void SetPending(const std::string& temporary) {
  pendingSet = 0;
  std::snprintf(pending, sizeof pending, "%s", temporary.c_str());
  pendingSet = 1;
}

std::string Directory(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// Makes the temporary file from its template, and notes it for the signal handler: with the
// signals held meanwhile, a signal that ends the program finds either no file or the note.
int MakeTemporary(std::string& name) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) SetPending(name);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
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

const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "es un directorio, no un fichero";
  if (S_ISFIFO(mode)) return "es un FIFO, no un fichero";
  if (S_ISSOCK(mode)) return "es un socket, no un fichero";
  return "es un dispositivo, no un fichero";
}

// The temporary file takes the mode (and, where it may, the owner and group) of the file it
// replaces, or the mode a file created under the name would have had.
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

bool Refuse(std::string& reason, const char* why) {
  reason = why;
  return false;
}

// A file the directory cannot take a temporary beside, but which can be written itself.
bool OpenInPlace(PcPublishedFile& file, std::string& reason) {
  file.fd = open(file.target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (file.fd < 0) return Refuse(reason, std::strerror(errno));
  struct stat status {};
  if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file.fd);
    file.fd = -1;
    return Refuse(reason, NotAFile(status.st_mode));
  }
  return true;
}

}  // namespace

bool PcPublishOpen(const std::string& name, PcPublishedFile& file, std::string& reason) {
  file = {};
  if (!FollowLinks(name, file.target)) return Refuse(reason, std::strerror(errno));
  struct stat status {};
  const bool exists = stat(file.target.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return Refuse(reason, NotAFile(status.st_mode));
  std::string temporary = file.target + ".XXXXXX";
  file.fd = MakeTemporary(temporary);
  if (file.fd < 0) {
    const int error = errno;
    const bool directoryRefuses = error == EACCES || error == EPERM || error == EROFS;
    if (exists && directoryRefuses && access(file.target.c_str(), W_OK) == 0) {
      return OpenInPlace(file, reason);
    }
    return Refuse(reason, std::strerror(error));
  }
  file.temporary = temporary;
  TakeModeOf(file.fd, exists ? &status : nullptr);
  return true;
}

bool PcPublishCommit(PcPublishedFile& file, std::string& reason) {
  if (file.temporary.empty()) return true;
  if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    reason = std::strerror(errno);
    PcPublishAbandon(file);
    return false;
  }
  pendingSet = 0;
  file.temporary.clear();
  return true;
}

void PcPublishAbandon(PcPublishedFile& file) {
  unlink(file.temporary.empty() ? file.target.c_str() : file.temporary.c_str());
  pendingSet = 0;
  file.temporary.clear();
}

void PcPublishRemovePending() {
  if (pendingSet) unlink(pending);
  pendingSet = 0;
}
