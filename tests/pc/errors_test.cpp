#include "pc/errors.h"

#include <gtest/gtest.h>

#include "tests/support/child.h"

#if !EXTENDED_SOFTWARE
#include "math3d/extended_x87.h"
#include "pc/host/float_traps.h"
#include "pc/host/trap_guard.h"
#endif

namespace {

[[gnu::noinline]] void ReportFromHere() {
  PcRunError(PcErrorInvalidFloat, __builtin_return_address(0));
}

// A named caller, so that the reported return address lies in this file in every build.
[[gnu::noinline]] void CallReport() {
  ReportFromHere();
  asm volatile("");  // keeps the call from being the last one
}

TEST(RunErrorTest, ReportsTheCodeAndAnOffsetThatAddr2lineResolves) {
  const ChildResult result = RunInChild([] { CallReport(); });
  EXPECT_EQ(result.exitCode, PcErrorInvalidFloat);
  const std::string location = ReportLocation(result.out, PcErrorInvalidFloat);
  ASSERT_NE(location, "") << result.out;
  EXPECT_NE(SourceLinesOf(location).find("errors_test.cpp:"), std::string::npos)
      << SourceLinesOf(location);
}

// The x87 build's guard of host code. (The faults themselves, in both builds, are the shell
// tests' concern, where the program arms them: tests/shell/float_faults_test.cpp.)
#if !EXTENDED_SOFTWARE

volatile double zero = 0.0;
volatile Extended zeroExtended = 0.0L;
volatile double result = 0.0;

TEST(HostCodeTest, MasksTheTrapsAndRestoresThemWithNoFlagLeftPending) {
  const ChildResult run = RunInChild([] {
    PcInstallFloatTraps(PcReportFloatFault);
    {
      PcTrapGuard guard;
      result = 1.0 / zero;
      result = static_cast<double>(1.0L / zeroExtended);  // leaves an x87 flag raised
    }
    result = static_cast<double>(2.0L + zeroExtended);  // would trap on that flag
    result = 1.0 / zero;
  });
  EXPECT_EQ(run.exitCode, PcErrorDivisionByZero) << run.out;
}

#endif

}  // namespace
