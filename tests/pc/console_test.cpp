#include "pc/console.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <string>

#include "pc/text_screen.h"
#include "tests/pc/redirect.h"

namespace {

// The characters of a row of the text screen, trailing blanks dropped.
std::string TextRow(int row) {
  std::string text;
  for (int column = 0; column < TextColumns; ++column) {
    text += static_cast<char>(PcTextMemory()[row * TextRowBytes + column * TextCellBytes]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The host's text goes as the PC has it, in code page 437 (its control characters as they are).
TEST(ConsoleTest, ToAPipeTheBytesGoUnchangedAndClearingWritesNothing) {
  const CapturedOutput out;
  setenv("LC_ALL", "C.UTF-8", 1);
  PcConsoleStart();
  unsetenv("LC_ALL");
  PcClearScreen();
  PcWrite("N\xA3mero ");
  PcWriteInt(INT32_MIN);
  PcWrite(" ");
  PcWriteInt(0);
  PcWriteLn();
  PcWriteHost("mi modelo \xC3\xB1\x1b.asc");
  PcWriteLn(" caras");
  EXPECT_EQ(out.Text(), "N\xA3mero -2147483648 0\r\nmi modelo \xA4\x1b.asc caras\r\n");
}

// The text screen shows the same lines in code page 437: the host's UTF-8 as its letters, its
// control characters made visible.
TEST(ConsoleTest, TheTextScreenShowsWhatIsWrittenInCodePage437) {
  const CapturedOutput out;
  setenv("LC_ALL", "C.UTF-8", 1);
  PcConsoleStart();
  unsetenv("LC_ALL");
  PcWriteLn("borrado");
  PcClearScreen();
  PcWrite("N\xA3mero ");
  PcWriteInt(-12);
  PcWriteLn();
  PcWriteHost("mi modelo \xC3\xB1\x1b.asc");
  PcConsoleOut("\r\n^C");
  EXPECT_EQ(TextRow(0), "N\xA3mero -12");
  EXPECT_EQ(TextRow(1), "mi modelo \xA4^[.asc");
  EXPECT_EQ(TextRow(2), "^C");
  EXPECT_EQ(PcTextCursor().row, 2);
  EXPECT_EQ(PcTextCursor().column, 2);
}

}  // namespace
