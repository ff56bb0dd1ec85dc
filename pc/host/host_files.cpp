#include "pc/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>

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

bool PcHostIsRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}
