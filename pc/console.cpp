// The text console on standard output. Written straight to the file descriptor, unbuffered, so
// that what the program has written is out before it waits for a key or ends.
#include "pc/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/devices.h"
#include "pc/errors.h"
#include "pc/terminal.h"

namespace {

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
  PcCheckBreak();
  PcConsoleOut(cp437);
}

void PcWriteLn(std::string_view cp437) {
  std::string line(cp437);
  line += "\r\n";
  PcWrite(line);
}

void PcWriteHost(std::string_view bytes) {
  PcCheckBreak();
  WriteBytes(bytes);
}

void PcWriteInt(int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PcWrite(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void PcClearScreen() {
  PcCheckBreak();
  if (toTerminal) WriteBytes("\x1b[H\x1b[2J");
}
