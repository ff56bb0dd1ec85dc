#include "pc/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/pc/child.h"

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

// The x87 build's traps. (The software build's faults are the shell tests' concern, where the
// program's hook is installed.)
#if !EXTENDED_SOFTWARE

volatile double zero = 0.0;
volatile Extended zeroExtended = 0.0L;
volatile int zeroInteger = 0;
volatile int sevenInteger = 7;
volatile double result = 0.0;

struct Fault {
  const char* name;
  void (*raise)();
  int code;
};

// Integer division by zero is the fault under test, not a defect for the sanitizer to report.
[[gnu::no_sanitize("integer-divide-by-zero")]] void DivideIntegerByZero() {
  result = sevenInteger / zeroInteger;
}

const Fault Faults[] = {
    {"DoubleDivision", [] { result = 1.0 / zero; }, PcErrorDivisionByZero},
    {"ExtendedDivision", [] { result = static_cast<double>(1.0L / zeroExtended); },
     PcErrorDivisionByZero},
    {"IntegerDivision", DivideIntegerByZero, PcErrorDivisionByZero},
    {"DoubleOverflow", [] { result = DBL_MAX * (2.0 + zero); }, PcErrorFloatOverflow},
    {"ExtendedStoredAsDouble",
     [] {
       result = static_cast<double>(1e300L * (1e300L + zeroExtended));
       asm volatile("fwait");  // the x87 unit reports at its next instruction
     },
     PcErrorFloatOverflow},
    {"ZeroByZero", [] { result = zero / zero; }, PcErrorInvalidFloat},
    {"SquareRootOfNegative", [] { result = std::sqrt(zero - 1.0); }, PcErrorInvalidFloat},
    {"RoundOutOfRange", [] { result = Round(3e9L + zeroExtended); }, PcErrorInvalidFloat},
    {"TruncOutOfRange", [] { result = Trunc(-3e9L + zeroExtended); }, PcErrorInvalidFloat},
};

class FloatTrapTest : public testing::TestWithParam<Fault> {};

TEST_P(FloatTrapTest, FaultEndsWithItsReportAtTheFaultingCode) {
  const Fault& fault = GetParam();
  const ChildResult run = RunInChild([&] {
    PcInstallFloatTraps();
    fault.raise();
  });
  EXPECT_EQ(run.exitCode, fault.code);
  const std::string location = ReportLocation(run.out, fault.code);
  ASSERT_NE(location, "") << run.out;
  EXPECT_NE(SourceLinesOf(location).find("errors_test.cpp:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Faults, FloatTrapTest, testing::ValuesIn(Faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FloatTrapTest, UnderflowAndInexactGoOn) {
  const ChildResult run = RunInChild([] {
    PcInstallFloatTraps();
    result = DBL_MIN / (3.0 + zero);
    result = static_cast<double>(1.0L / (3.0L + zeroExtended));
  });
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(HostCodeTest, MasksTheTrapsAndRestoresThemWithNoFlagLeftPending) {
  const ChildResult run = RunInChild([] {
    PcInstallFloatTraps();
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
