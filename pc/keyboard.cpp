// The keyboard buffer and what fills it: the back end and standard input.
//
// Headless with standard input a pipe or file, the input is typed ahead: it is read one key at
// a time, only when the buffer is empty, waiting for it, so a scripted run never depends on
// timing; after its end an Esc is waiting for ever. A terminal, or a pipe beside the window, is
// polled instead: what has arrived is taken, and the end of a pipe adds no key.
#include "pc/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "pc/host/host_time.h"
#include "pc/host/terminal.h"
#include "pc/keycodes.h"

namespace {

constexpr int SequenceWaitMs = 30;   // after an Esc, for the rest of a terminal's sequence
constexpr int ReadAheadWaitMs = 10;  // between looks at typed-ahead input while a read waits

// The bytes the reads return, in order; a key without a character code takes two.
class KeyBuffer {
 public:
  bool Empty() const { return count_ == 0; }
  int Room() const { return Capacity - count_; }

  // All the bytes of one key, or none when the buffer is full.
  void Push(const uint8_t* bytes, int length) {
    if (count_ + length > Capacity) return;
    for (int i = 0; i < length; ++i) bytes_[(head_ + count_++) % Capacity] = bytes[i];
  }

  uint8_t Pop() {
    const uint8_t byte = bytes_[head_];
    head_ = (head_ + 1) % Capacity;
    --count_;
    return byte;
  }

  void Clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  static constexpr int Capacity = 64;
  uint8_t bytes_[Capacity] = {};
  int head_ = 0;
  int count_ = 0;
};

// Turns the key stream into keys: 0 announces an extended code, 3 is a Ctrl-Break.
class KeyStream {
 public:
  void Clear() { extendedNext_ = false; }

  void Take(uint8_t byte) {
    if (extendedNext_) {
      extendedNext_ = false;
      PcPushExtendedKey(byte);
    } else if (byte == 0) {
      extendedNext_ = true;
    } else if (byte == KeyCtrlBreak) {
      PcPushBreak();
    } else {
      PcPushKey(byte);
    }
  }

 private:
  bool extendedNext_ = false;
};

enum class Source { None, TypedAhead, Terminal, Polled };

KeyBuffer buffer;
KeyStream stream;
TerminalDecoder decoder;
std::string decoded;
Source source = Source::None;
bool inputEnded = false;
volatile sig_atomic_t breakPending = 0;

void NoPump() {}
PcKeyboardPump pump = NoPump;

// Waits up to `timeoutMs` for standard input to have something; only sleeps once it has ended.
bool InputReady(int timeoutMs) {
  if (inputEnded) {
    PcHostIdle(timeoutMs);
    return false;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, timeoutMs) > 0;
}

void TakeDecoded() {
  for (const char byte : decoded) stream.Take(static_cast<uint8_t>(byte));
  decoded.clear();
}

// A byte of input makes at most two bytes of keys.
bool HasRoom() {
  return buffer.Room() >= 2;
}

// Reads what standard input holds, once it is ready within `timeoutMs`; false if nothing came.
// No more is taken than the buffer has room for, so what it cannot hold yet waits in the input
// instead of being lost.
bool ReadChunk(int timeoutMs) {
  if (!HasRoom() || !InputReady(timeoutMs)) return false;
  uint8_t bytes[128];
  const size_t room = std::min<size_t>(sizeof bytes, buffer.Room() / 2);
  const ssize_t length = read(STDIN_FILENO, bytes, room);
  if (length <= 0) {
    if (length == 0 || (errno != EINTR && errno != EAGAIN)) inputEnded = true;
    return false;
  }
  for (ssize_t i = 0; i < length; ++i) {
    if (source == Source::Terminal) {
      decoder.Feed(bytes[i], decoded);
    } else {
      stream.Take(bytes[i]);
    }
  }
  TakeDecoded();
  return true;
}

// The rest of a sequence comes at once: when nothing follows within the short wait, what is
// held was typed as it stands (a lone Esc).
void PollTerminal(int timeoutMs) {
  PcTerminalRaw();
  ReadChunk(timeoutMs);
  while (decoder.Holding() && HasRoom()) {
    if (!ReadChunk(SequenceWaitMs)) {
      decoder.Expire(decoded);
      TakeDecoded();
    }
  }
}

// Takes bytes of typed-ahead input, waiting for each, until a key is complete. The wait is cut
// into short ones, so that a Ctrl-Break that comes just before it is not missed.
void ReadTypedAhead() {
  while (buffer.Empty() && !breakPending && !inputEnded) {
    if (!InputReady(ReadAheadWaitMs)) continue;
    uint8_t byte = 0;
    const ssize_t length = read(STDIN_FILENO, &byte, 1);
    if (length == 1) {
      stream.Take(byte);
    } else if (length == 0 || (errno != EINTR && errno != EAGAIN)) {
      inputEnded = true;
    }
  }
}

// Typed-ahead input that has ended leaves an Esc that is never taken.
bool EndlessEsc() {
  return source == Source::TypedAhead && inputEnded;
}

}  // namespace

void PcKeyboardStart(bool headless) {
  PcTerminalStart();
  if (PcTerminalAttached()) {
    source = Source::Terminal;
  } else {
    source = headless ? Source::TypedAhead : Source::Polled;
  }
}

void PcKeyboardSetPump(PcKeyboardPump newPump) {
  pump = newPump != nullptr ? newPump : NoPump;
}

void PcKeyboardGather(int timeoutMs) {
  pump();
  switch (source) {
    case Source::TypedAhead:
      if (buffer.Empty()) ReadTypedAhead();
      break;
    case Source::Terminal:
      PollTerminal(buffer.Empty() ? timeoutMs : 0);
      break;
    case Source::Polled:
      ReadChunk(buffer.Empty() ? timeoutMs : 0);
      break;
    case Source::None:
      if (buffer.Empty()) PcHostIdle(timeoutMs);
      break;
  }
}

bool PcKeyboardHasKey() {
  return !buffer.Empty() || EndlessEsc();
}

uint8_t PcKeyboardTake() {
  return buffer.Empty() ? KeyEsc : buffer.Pop();
}

bool PcKeyboardTakeBreak() {
  if (!breakPending) return false;
  breakPending = 0;
  buffer.Clear();
  PcTerminalDiscardInput();
  return true;
}

void PcKeyboardDiscard() {
  buffer.Clear();
}

void PcPushKey(uint8_t code) {
  buffer.Push(&code, 1);
}

void PcPushExtendedKey(uint8_t extendedCode) {
  const uint8_t key[2] = {0, extendedCode};
  buffer.Push(key, 2);
}

void PcPushBreak() {
  breakPending = 1;
}

void PcKeyboardReset() {
  buffer.Clear();
  stream.Clear();
  decoder = TerminalDecoder();
  decoded.clear();
  source = Source::None;
  inputEnded = false;
  breakPending = 0;
  pump = NoPump;
}
