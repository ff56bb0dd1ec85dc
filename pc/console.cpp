// The text console on the text screen and standard output. Standard output is written straight
// to the file descriptor, unbuffered, so that what the program has written is out before it waits
// for a key or ends. Its keys come from the keyboard.
#include "pc/console.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"
#include "pc/exit.h"
#include "pc/host/host_locale.h"
#include "pc/host/host_text.h"
#include "pc/host/terminal.h"
#include "pc/host/terminfo.h"
#include "pc/host/write_all.h"
#include "pc/keyboard.h"
#include "pc/text_screen.h"

namespace {

constexpr int ExitBreak = 255;
constexpr int IdleWaitMs = 10;  // between looks at the keyboard while a read waits

bool toTerminal = false;
bool showUnicode = false;
std::string clearSequence;  // the terminal's; none for a pipe or file

void WriteBytes(std::string_view bytes) {
  PcTerminalRestore();
  // A closed or full output loses the text, as a missing screen would.
  PcWriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void ToTextScreen(std::string_view cp437) {
  for (const char byte : cp437) PcTextPut(static_cast<uint8_t>(byte));
}

}  // namespace

// A ^C the terminal has echoed itself is not written to it again.
void PcConsoleCheckBreak() {
  if (!PcKeyboardConsumeBreak()) return;
  if (PcKeyboardBreakEchoed() && toTerminal) {
    ToTextScreen("^C");
    PcConsoleOut("\r\n");
  } else {
    PcConsoleOut("^C\r\n");
  }
  PcExit(ExitBreak);
}

void PcConsoleBreakNow(bool echoed) {
  const std::string_view text = echoed && toTerminal ? "\r\n" : "^C\r\n";
  PcWriteAll(STDOUT_FILENO, text.data(), text.size());
  PcExitFromSignalHandler(ExitBreak);
}

void PcConsoleStart() {
  toTerminal = isatty(STDOUT_FILENO) != 0;
  PcHostLocaleStart();
  showUnicode = toTerminal && PcHostLocaleIsUtf8();
  if (toTerminal) clearSequence = PcTerminalClearSequence(std::getenv("TERM"));
}

bool PcConsoleToTerminal() {
  return toTerminal;
}

void PcConsoleOut(std::string_view cp437) {
  ToTextScreen(cp437);
  if (showUnicode) {
    WriteBytes(Cp437ToUtf8(cp437));
  } else {
    WriteBytes(cp437);
  }
}

void PcWrite(std::string_view cp437) {
  PcConsoleCheckBreak();
  PcConsoleOut(cp437);
}

void PcWriteLn(std::string_view cp437) {
  std::string line(cp437);
  line += "\r\n";
  PcWrite(line);
}

void PcWriteHost(std::string_view bytes) {
  PcConsoleCheckBreak();
  const std::string shown = PcHostTextToCp437(bytes);
  ToTextScreen(shown);
  const std::string cp437 = toTerminal ? shown : PcHostTextToCp437(bytes, PcControls::AsTheyAre);
  WriteBytes(showUnicode ? Cp437ToUtf8(cp437) : cp437);
}

void PcWriteInt(int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PcWrite(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void PcClearScreen() {
  PcConsoleCheckBreak();
  PcTextClear();
  if (!clearSequence.empty()) WriteBytes(clearSequence);
}

bool PcKeyPressed() {
  PcConsoleCheckBreak();
  PcKeyboardGather(0);
  PcConsoleCheckBreak();
  return PcKeyboardHasKey();
}

uint8_t PcReadKey() {
  for (;;) {
    PcConsoleCheckBreak();
    if (PcKeyboardHasKey()) return PcKeyboardRead();
    PcKeyboardGather(IdleWaitMs);
  }
}

void PcConsoleReset() {
  toTerminal = false;
  showUnicode = false;
  clearSequence.clear();
  PcHostLocaleReset();
}
