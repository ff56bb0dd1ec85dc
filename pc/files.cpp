// Command line and text files of the emulated DOS, over the host's POSIX calls.
//
// A failed open, read or close ends the program with the run-time error whose number is the
// DOS error code nearest to the host's errno:
//
//   errno                          DOS code
//   ENOENT                          2  file not found
//   ENOTDIR, ENAMETOOLONG, ELOOP    3  path not found
//   EMFILE, ENFILE                  4  too many open files
//   EBADF                           6  invalid handle
//   ENOMEM                          8  insufficient memory
//   EIO                            30  read fault
//   EACCES, EPERM, EISDIR, others   5  access denied
//
// The location in the report is the caller of the failing routine. A pending Ctrl-Break is acted
// on before each read, as at every console call, so that Ctrl+C ends a load of an endless or
// very large file at once.
#include "pc/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/console.h"
#include "pc/errors.h"
#include "pc/host/host_files.h"
#include "pc/host/host_time.h"

namespace {

constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t CtrlZ = 0x1A;

int paramCount = 0;
char** paramValues = nullptr;
int fileExistsError = 0;

int DosErrorCode(int hostError) {
  switch (hostError) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EIO:
      return 30;
    default:
      return 5;
  }
}

[[noreturn]] void FileError(const void* caller) {
  PcRunError(DosErrorCode(errno), caller);
}

enum class Refill { Byte, End, Failed };

// Whether a byte is waiting in the buffer, refilling it from the file when it is used up. The
// caller reports a failed read, so that the place it names is taken only then: in the browser
// finding a return address costs a stack trace.
Refill NextByte(PcTextFile& file) {
  if (file.bufferPosition < file.bufferLength) return Refill::Byte;
  if (file.physicalEnd) return Refill::End;
  PcHostBreathe();
  ssize_t got;
  do {
    PcConsoleCheckBreak();
    got = read(file.handle, file.buffer, PcTextBufferSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Refill::Failed;
  file.bufferPosition = 0;
  file.bufferLength = static_cast<int>(got);
  file.physicalEnd = got == 0;
  return got > 0 ? Refill::Byte : Refill::End;
}

bool EndsLine(uint8_t c) {
  return c <= CtrlZ && (c == CarriageReturn || c == LineFeed || c == CtrlZ);
}

// The first byte from `from` that ends a line or the file, or `end`.
const uint8_t* FindLineEnd(const uint8_t* from, const uint8_t* end) {
  while (from != end && !EndsLine(*from)) ++from;
  return from;
}

}  // namespace

void PcFilesStart(int argc, char** argv) {
  paramValues = PcHostArguments(argc, argv);
  paramCount = argc > 0 ? argc - 1 : 0;
  fileExistsError = 0;
}

int PcParamCount() {
  return paramCount;
}

const char* PcParamStr(int index) {
  if (paramValues == nullptr || index < 0 || index > paramCount) return "";
  return paramValues[index];
}

bool PcFileExists(const char* path) {
  switch (PcHostKindOf(path)) {
    case PcHostFileKind::Regular:
      fileExistsError = 0;
      return true;
    case PcHostFileKind::Directory:
      fileExistsError = DosErrorCode(EISDIR);
      return false;
    case PcHostFileKind::Other:
      fileExistsError = DosErrorCode(EACCES);
      return false;
    case PcHostFileKind::Missing:
      break;
  }
  fileExistsError = DosErrorCode(errno);
  return false;
}

int PcFileExistsError() {
  return fileExistsError;
}

void PcTextOpen(PcTextFile& file, const char* path) {
  file.handle = PcHostOpenForReading(path);
  if (file.handle < 0) FileError(__builtin_return_address(0));
  file.bufferLength = 0;
  file.bufferPosition = 0;
  file.physicalEnd = false;
}

// Copies the line up to its end in pieces, one per buffer load, keeping the first 255
// characters. The CR, LF or CR LF that ends it is passed over; a Ctrl-Z is left in place, so
// the file stays at its end.
int PcTextReadLine(PcTextFile& file, char (&line)[PcMaxLineLength]) {
  int length = 0;
  Refill state = Refill::Byte;
  while ((state = NextByte(file)) == Refill::Byte) {
    const uint8_t* from = file.buffer + file.bufferPosition;
    const uint8_t* end = file.buffer + file.bufferLength;
    const uint8_t* stop = FindLineEnd(from, end);
    const int kept = std::min(static_cast<int>(stop - from), PcMaxLineLength - length);
    std::memcpy(line + length, from, kept);
    length += kept;
    file.bufferPosition = static_cast<int>(stop - file.buffer);
    if (stop == end) continue;
    const uint8_t ending = *stop;
    if (ending == CtrlZ) break;
    ++file.bufferPosition;
    if (ending == CarriageReturn && (state = NextByte(file)) == Refill::Byte &&
        file.buffer[file.bufferPosition] == LineFeed) {
      ++file.bufferPosition;
    }
    break;
  }
  if (state == Refill::Failed) FileError(__builtin_return_address(0));
  return length;
}

bool PcTextEof(PcTextFile& file) {
  const Refill state = NextByte(file);
  if (state == Refill::Failed) FileError(__builtin_return_address(0));
  return state == Refill::End || file.buffer[file.bufferPosition] == CtrlZ;
}

void PcTextClose(PcTextFile& file) {
  if (close(file.handle) != 0 && errno != EINTR) FileError(__builtin_return_address(0));
  file.handle = -1;
}
