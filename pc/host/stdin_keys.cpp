#include "pc/host/stdin_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/host/host_time.h"
#include "pc/host/terminal.h"
#include "pc/host/terminal_keys.h"
#include "pc/keycodes.h"

namespace {

constexpr int SequenceWaitMs = 30;   // after an Esc, for the rest of a terminal's sequence
constexpr int ReadAheadWaitMs = 10;  // between looks at typed-ahead input while a read waits

TerminalDecoder decoder;
PcKeys decoded;
KeyStreamDecoder stream;
bool inputEnded = false;

// A read that does not wait: what a FIFO holds, or its end once it has no writer.
ssize_t ReadWithoutWaiting(uint8_t* bytes, size_t size) {
  const int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags == -1 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) == -1) return -1;
  const ssize_t length = read(STDIN_FILENO, bytes, size);
  const int readErrno = errno;
  fcntl(STDIN_FILENO, F_SETFL, flags);
  errno = readErrno;
  return length;
}

bool IsFifo() {
  struct stat input = {};
  return fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode);
}

// Reads up to `size` bytes of standard input, waiting up to `timeoutMs` for them: their count,
// or 0 when nothing came. The end of the input (a pipe's, a FIFO's or a file's end, a terminal
// that hung up, a failure) ends the keys; from then on this only sleeps. A FIFO that never had
// a writer is not ready for poll, ever: when poll finds nothing there, a read that does not wait
// tells whether it has ended.
size_t ReadInput(uint8_t* bytes, size_t size, int timeoutMs) {
  if (inputEnded) {
    PcHostIdle(timeoutMs);
    return 0;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  ssize_t length = -1;
  if (ready > 0) {
    length = read(STDIN_FILENO, bytes, size);
  } else if (ready == 0 && IsFifo()) {
    length = ReadWithoutWaiting(bytes, size);
  } else {
    return 0;
  }
  if (length > 0) return static_cast<size_t>(length);
  if (length == 0 || (errno != EINTR && errno != EAGAIN)) inputEnded = true;
  return 0;
}

void HandDecoded(const PcKeyIntake& intake) {
  for (const PcKey key : decoded) intake.push(key);
  decoded.clear();
}

// A byte of input makes at most two bytes of keys.
bool HasRoom(const PcKeyIntake& intake) {
  return intake.room() >= 2;
}

// Reads what standard input holds, once it is ready within `timeoutMs`; false if nothing came.
// No more is taken than the keyboard has room for, so what it cannot hold yet waits in the
// input instead of being lost.
bool ReadChunk(int timeoutMs, bool fromTerminal, const PcKeyIntake& intake) {
  if (!HasRoom(intake)) return false;
  uint8_t bytes[128];
  const size_t length =
      ReadInput(bytes, std::min<size_t>(sizeof bytes, intake.room() / 2), timeoutMs);
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    if (fromTerminal) {
      decoder.Feed(bytes[i], decoded);
    } else {
      intake.push(stream.Feed(bytes[i]));
    }
  }
  HandDecoded(intake);
  return true;
}

}  // namespace

// The rest of a sequence comes at once: when nothing follows within the short wait, what is
// held was typed as it stands (a lone Esc).
void PcReadTerminal(int timeoutMs, const PcKeyIntake& intake) {
  PcTerminalRaw();
  ReadChunk(timeoutMs, true, intake);
  while (decoder.Holding() && HasRoom(intake)) {
    if (!ReadChunk(SequenceWaitMs, true, intake)) {
      decoder.Expire(decoded);
      HandDecoded(intake);
    }
  }
}

void PcReadPolled(int timeoutMs, const PcKeyIntake& intake) {
  ReadChunk(timeoutMs, false, intake);
}

// The wait is cut into short ones, so that a Ctrl-Break that comes just before it is not
// missed.
void PcReadTypedAhead(const PcKeyIntake& intake) {
  while (intake.waiting() && !inputEnded) {
    uint8_t byte = 0;
    if (ReadInput(&byte, 1, ReadAheadWaitMs) == 1) intake.push(stream.Feed(byte));
  }
}

bool PcStdinEnded() {
  return inputEnded;
}

void PcStdinReset() {
  decoder = TerminalDecoder();
  decoded.clear();
  stream = KeyStreamDecoder();
  inputEnded = false;
}
