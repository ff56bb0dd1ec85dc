// The text console on standard output. Written straight to the file descriptor, unbuffered, so
// that what the program has written is out before it waits for a key or ends. Its keys come from
// the keyboard.
#include "pc/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/exit.h"
#include "pc/host_code.h"
#include "pc/keyboard.h"
#include "pc/terminal.h"

namespace {

constexpr int ExitBreak = 255;
constexpr int IdleWaitMs = 10;  // between looks at the keyboard while a read waits

bool toTerminal = false;
bool showUnicode = false;

void WriteBytes(std::string_view bytes) {
  PcTerminalRestore();
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a closed or full output loses the text, as a missing screen would
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void CheckBreak() {
  if (!PcKeyboardTakeBreak()) return;
  PcConsoleOut("^C\r\n");
  PcExit(ExitBreak);
}

}  // namespace

void PcConsoleStart() {
  toTerminal = isatty(STDOUT_FILENO) != 0;
  PcHostCode host;
  setlocale(LC_CTYPE, "");
  showUnicode = toTerminal && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

void PcConsoleOut(std::string_view cp437) {
  if (showUnicode) {
    WriteBytes(Cp437ToUtf8(cp437));
  } else {
    WriteBytes(cp437);
  }
}

void PcWrite(std::string_view cp437) {
  CheckBreak();
  PcConsoleOut(cp437);
}

void PcWriteLn(std::string_view cp437) {
  std::string line(cp437);
  line += "\r\n";
  PcWrite(line);
}

void PcWriteHost(std::string_view bytes) {
  CheckBreak();
  WriteBytes(bytes);
}

void PcWriteInt(int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PcWrite(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void PcClearScreen() {
  CheckBreak();
  if (toTerminal) WriteBytes("\x1b[H\x1b[2J");
}

bool PcKeyPressed() {
  CheckBreak();
  PcKeyboardGather(0);
  CheckBreak();
  return PcKeyboardHasKey();
}

uint8_t PcReadKey() {
  for (;;) {
    CheckBreak();
    if (PcKeyboardHasKey()) return PcKeyboardTake();
    PcKeyboardGather(IdleWaitMs);
  }
}

void PcConsoleReset() {
  toTerminal = false;
  showUnicode = false;
  PcHostCode host;
  setlocale(LC_CTYPE, "C");
}
