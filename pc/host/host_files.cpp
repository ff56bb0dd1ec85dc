/*
 * Thin wrappers over the C library and the kernel; no state is kept between calls, and errno is
 * left as the failing call set it.
 */
#include "pc/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

char** PcHostArguments(int&, char** argv) {
  return argv;
}

const char* PcHostProgramName() {
  return program_invocation_short_name;
}

int PcHostOpenForReading(const char* path) {
  return open(path, O_RDONLY | O_CLOEXEC);
}

PcHostFileKind PcHostKindOf(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return PcHostFileKind::Missing;
  if (S_ISREG(status.st_mode)) return PcHostFileKind::Regular;
  return S_ISDIR(status.st_mode) ? PcHostFileKind::Directory : PcHostFileKind::Other;
}

void PcHostRestart(const char* name, const char* argument) {
  char* const arguments[] = {const_cast<char*>(name), const_cast<char*>(argument), nullptr};
  // The link names the running executable itself, so `name` becomes only argv[0] and is never
  // searched for.
  execv("/proc/self/exe", arguments);
}
