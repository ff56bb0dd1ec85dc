#include "pc/console.h"

#include <gtest/gtest.h>

#include <climits>

#include "pc/devices.h"
#include "tests/pc/child.h"

namespace {

TEST(ConsoleTest, ToAPipeTheBytesGoUnchangedAndClearingWritesNothing) {
  const ChildResult run = RunInChild([] {
    PcConsoleStart();
    PcClearScreen();
    PcWrite("N\xA3mero ");
    PcWriteInt(INT32_MIN);
    PcWrite(" ");
    PcWriteInt(0);
    PcWriteLn();
    PcWriteHost("mi modelo \xC3\xB1.asc");
    PcWriteLn(" caras");
  });
  EXPECT_EQ(run.out, "N\xA3mero -2147483648 0\r\nmi modelo \xC3\xB1.asc caras\r\n");
}

}  // namespace
