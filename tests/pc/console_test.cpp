#include "pc/console.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/pc/redirect.h"

namespace {

TEST(ConsoleTest, ToAPipeTheBytesGoUnchangedAndClearingWritesNothing) {
  const CapturedOutput out;
  PcConsoleStart();
  PcClearScreen();
  PcWrite("N\xA3mero ");
  PcWriteInt(INT32_MIN);
  PcWrite(" ");
  PcWriteInt(0);
  PcWriteLn();
  PcWriteHost("mi modelo \xC3\xB1.asc");
  PcWriteLn(" caras");
  EXPECT_EQ(out.Text(), "N\xA3mero -2147483648 0\r\nmi modelo \xC3\xB1.asc caras\r\n");
}

}  // namespace
