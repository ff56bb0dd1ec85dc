#include "pc/host/stdin_keys.h"

#include <poll.h>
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

// Turns the key stream of a pipe or file into keys: 0 announces an extended code, 3 is a
// Ctrl-Break.
class KeyStream {
 public:
  PcKey Feed(uint8_t byte) {
    if (extendedNext_) {
      extendedNext_ = false;
      return ExtendedKey(byte);
    }
    if (byte == 0) {
      extendedNext_ = true;
      return {};
    }
    return byte == KeyCtrlBreak ? BreakKey : CharacterKey(byte);
  }

 private:
  bool extendedNext_ = false;
};

TerminalDecoder decoder;
PcKeys decoded;
KeyStream stream;
bool inputEnded = false;

// Waits up to `timeoutMs` for standard input to have something; only sleeps once it has ended.
bool InputReady(int timeoutMs) {
  if (inputEnded) {
    PcHostIdle(timeoutMs);
    return false;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, timeoutMs) > 0;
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
  if (!HasRoom(intake) || !InputReady(timeoutMs)) return false;
  uint8_t bytes[128];
  const size_t room = std::min<size_t>(sizeof bytes, intake.room() / 2);
  const ssize_t length = read(STDIN_FILENO, bytes, room);
  if (length <= 0) {
    if (length == 0 || (errno != EINTR && errno != EAGAIN)) inputEnded = true;
    return false;
  }
  for (ssize_t i = 0; i < length; ++i) {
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
    if (!InputReady(ReadAheadWaitMs)) continue;
    uint8_t byte = 0;
    const ssize_t length = read(STDIN_FILENO, &byte, 1);
    if (length == 1) {
      intake.push(stream.Feed(byte));
    } else if (length == 0 || (errno != EINTR && errno != EAGAIN)) {
      inputEnded = true;
    }
  }
}

bool PcStdinEnded() {
  return inputEnded;
}

void PcStdinReset() {
  decoder = TerminalDecoder();
  decoded.clear();
  stream = KeyStream();
  inputEnded = false;
}
