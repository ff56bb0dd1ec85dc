// The keyboard buffer and what fills it: the back end and standard input (pc/host/stdin_keys.h).
// Typed-ahead input is read only when the buffer is empty; after its end, or a terminal's hang-up,
// an Esc is waiting for ever. The end of a polled pipe adds no key.
#include "pc/keyboard.h"

#include <csignal>

#include "pc/host/host_time.h"
#include "pc/host/stdin_keys.h"
#include "pc/host/terminal.h"
#include "pc/keycodes.h"

namespace {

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

enum class Source { None, TypedAhead, Terminal, Polled };

KeyBuffer buffer;
Source source = Source::None;
volatile sig_atomic_t breakPending = 0;
volatile sig_atomic_t breakEchoed = 0;  // the pending break's ^C is on the terminal already
bool takenBreakEchoed = false;

void NoPump() {}
PcKeyboardPump pump = NoPump;

void NoWatch(uint8_t /*byte*/) {}
PcKeyboardReadWatch readWatch = NoWatch;

int Room() {
  return buffer.Room();
}

bool WaitingForKey() {
  return buffer.Empty() && !breakPending;
}

constexpr PcKeyIntake Intake = {Room, WaitingForKey, PcPushKey};

// Typed-ahead input that has ended, or a terminal that has hung up, leaves an Esc that is never
// taken: the keys have ended.
bool EndlessEsc() {
  return (source == Source::TypedAhead || source == Source::Terminal) && PcStdinEnded();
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

void PcKeyboardWatchReads(PcKeyboardReadWatch watch) {
  readWatch = watch != nullptr ? watch : NoWatch;
}

void PcKeyboardGather(int timeoutMs) {
  pump();
  switch (source) {
    case Source::TypedAhead:
      if (buffer.Empty()) PcReadTypedAhead(Intake);
      break;
    case Source::Terminal:
      PcReadTerminal(buffer.Empty() ? timeoutMs : 0, Intake);
      break;
    case Source::Polled:
      PcReadPolled(buffer.Empty() ? timeoutMs : 0, Intake);
      break;
    case Source::None:
      if (buffer.Empty()) PcHostIdle(timeoutMs);
      break;
  }
}

bool PcKeyboardHasKey() {
  return !buffer.Empty() || EndlessEsc();
}

uint8_t PcKeyboardRead() {
  const uint8_t byte = buffer.Empty() ? KeyEsc : buffer.Pop();
  readWatch(byte);
  return byte;
}

bool PcKeyboardConsumeBreak() {
  if (!breakPending) return false;
  takenBreakEchoed = breakEchoed != 0;
  breakPending = 0;
  breakEchoed = 0;
  buffer.Clear();
  PcTerminalDiscardInput();
  return true;
}

void PcKeyboardDiscard() {
  buffer.Clear();
}

void PcPushKey(PcKey key) {
  switch (key.kind) {
    case PcKeyKind::Character:
      buffer.Push(&key.code, 1);
      break;
    case PcKeyKind::Extended: {
      const uint8_t bytes[2] = {0, key.code};
      buffer.Push(bytes, 2);
      break;
    }
    case PcKeyKind::Break:
      breakEchoed = 0;
      breakPending = 1;
      break;
    case PcKeyKind::None:
      break;
  }
}

bool PcKeyboardBreakEchoed() {
  return takenBreakEchoed;
}

void PcPushEchoedBreak() {
  breakEchoed = 1;
  breakPending = 1;
}

void PcKeyboardReset() {
  buffer.Clear();
  PcStdinReset();
  source = Source::None;
  breakPending = 0;
  breakEchoed = 0;
  takenBreakEchoed = false;
  pump = NoPump;
  readWatch = NoWatch;
}
