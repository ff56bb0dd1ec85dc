#include "pc/files.h"

#include <sys/stat.h>

// A stand-in for the command line and the existence test until the files module is written.
namespace {
int argumentCount = 0;
char** arguments = nullptr;
}  // namespace

void PcFilesStart(int argc, char** argv) {
  argumentCount = argc;
  arguments = argv;
}
int PcParamCount() {
  return argumentCount > 0 ? argumentCount - 1 : 0;
}
const char* PcParamStr(int index) {
  return index >= 1 && index < argumentCount ? arguments[index] : "";
}
bool PcFileExists(const char* path) {
  struct stat entry = {};
  return stat(path, &entry) == 0 && S_ISREG(entry.st_mode);
}
void PcTextOpen(PcTextFile&, const char*) {}
int PcTextReadLine(PcTextFile&, char (&)[PcMaxLineLength]) {
  return 0;
}
bool PcTextEof(PcTextFile&) {
  return true;
}
void PcTextClose(PcTextFile&) {}
