// Standard input's readers on Windows. A pipe is looked at with PeekNamedPipe and a file is
// always ready, so that a wait never blocks longer than it is given; a console is read by its
// key presses (ReadConsoleInputW), each made a PC key by pc/host/console_keys_windows.
#include <windows.h>

#include <algorithm>

#include "pc/host/console_keys_windows.h"
#include "pc/host/host_time.h"
#include "pc/host/stdin_keys.h"
#include "pc/host/terminal.h"
#include "pc/host/terminal_keys.h"

namespace {

constexpr int ReadAheadWaitMs = 10;  // between looks at typed-ahead input while a read waits
constexpr int PipeLookMs = 1;        // between looks at a pipe while a wait goes on

KeyStreamDecoder stream;
bool inputEnded = false;

HANDLE Input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

// A pipe's bytes waiting now; -1 once its writer has gone and nothing is left. Anything else
// (a file, a device) reads without waiting.
int PipeBytes() {
  DWORD available = 0;
  if (GetFileType(Input()) != FILE_TYPE_PIPE) return 1;
  if (!PeekNamedPipe(Input(), nullptr, 0, nullptr, &available, nullptr)) return -1;
  return static_cast<int>(std::min<DWORD>(available, 1 << 20));
}

// Waits up to `timeoutMs` for standard input to have something (or to end); only sleeps once
// it has ended.
bool InputReady(int timeoutMs) {
  if (inputEnded) {
    PcHostIdle(timeoutMs);
    return false;
  }
  const uint64_t deadline = PcHostNanos() + static_cast<uint64_t>(timeoutMs) * 1000000;
  for (;;) {
    if (PipeBytes() != 0) return true;
    if (PcHostNanos() >= deadline) return false;
    PcHostIdle(PipeLookMs);
  }
}

// Up to `size` bytes, at least one, once InputReady has said so; false at the end.
bool ReadSome(uint8_t* bytes, DWORD size, DWORD& got) {
  got = 0;
  if (ReadFile(Input(), bytes, size, &got, nullptr) && got > 0) return true;
  inputEnded = true;
  return false;
}

// A byte of input makes at most two bytes of keys.
bool HasRoom(const PcKeyIntake& intake) {
  return intake.room() >= 2;
}

}  // namespace

// The presses that have come within `timeoutMs`, no more than the keyboard has room for (a key
// makes at most two bytes); the releases and the other events are passed over.
void PcReadTerminal(int timeoutMs, const PcKeyIntake& intake) {
  PcTerminalRaw();
  if (!HasRoom(intake) || WaitForSingleObject(Input(), static_cast<DWORD>(timeoutMs)) != 0) {
    return;
  }
  INPUT_RECORD records[64];
  const DWORD room = std::min<DWORD>(std::size(records), intake.room() / 2);
  DWORD count = 0;
  if (!ReadConsoleInputW(Input(), records, room, &count)) return;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    const ConsoleKeyPress press{key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                                key.dwControlKeyState};
    if (const PcKey pcKey = ConsoleKey(press); pcKey.kind != PcKeyKind::None) intake.push(pcKey);
  }
}

void PcReadPolled(int timeoutMs, const PcKeyIntake& intake) {
  if (!HasRoom(intake) || !InputReady(timeoutMs)) return;
  uint8_t bytes[128];
  const auto room = static_cast<DWORD>(std::min<int>(sizeof bytes, intake.room() / 2));
  DWORD got = 0;
  if (!ReadSome(bytes, room, got)) return;
  for (DWORD i = 0; i < got; ++i) intake.push(stream.Feed(bytes[i]));
}

// The wait is cut into short ones, so that a Ctrl-Break that comes just before it is not
// missed.
void PcReadTypedAhead(const PcKeyIntake& intake) {
  while (intake.waiting() && !inputEnded) {
    if (!InputReady(ReadAheadWaitMs)) continue;
    uint8_t byte = 0;
    DWORD got = 0;
    if (ReadSome(&byte, 1, got)) intake.push(stream.Feed(byte));
  }
}

bool PcStdinEnded() {
  return inputEnded;
}

void PcStdinReset() {
  stream = KeyStreamDecoder();
  inputEnded = false;
}
