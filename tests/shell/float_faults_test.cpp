// The floating-point faults end the program with the run-time error and its number, at the place
// of the faulting operation, in both builds: the x87's traps (armed by PcInstallFloatTraps, as
// PcStart arms them) and the software arithmetic's reports (through the program's hook). One
// table for both; the faults only the hardware raises, and those only the software type can be
// made to meet, are rows of their build alone.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "math3d/reals.h"
#include "pc/errors.h"
#include "tests/support/child.h"

#if EXTENDED_SOFTWARE
#include "shell/float_faults.h"
#else
#include "pc/host/float_traps.h"
#endif

namespace {

volatile double zero = 0.0;
volatile double result = 0.0;

void ArmFaults() {
#if EXTENDED_SOFTWARE
  ReportFloatFaults();
#else
  PcInstallFloatTraps(PcReportFloatFault);
#endif
}

// The x87 unit reports a fault of a store at its next instruction.
void LetTheUnitReport() {
#if !EXTENDED_SOFTWARE
  asm volatile("fwait");
#endif
}

struct Fault {
  const char* name;
  void (*raise)();
  int code;
};

#if !EXTENDED_SOFTWARE
volatile int zeroInteger = 0;
volatile int sevenInteger = 7;

// Integer division by zero is the fault under test, not a defect for the sanitizer to report.
[[gnu::no_sanitize("integer-divide-by-zero")]] void DivideIntegerByZero() {
  result = sevenInteger / zeroInteger;
}
#endif

const Fault Faults[] = {
    {"ExtendedDivision", [] { result = static_cast<double>(Extended(1.0) / Extended(zero)); },
     PcErrorDivisionByZero},
    {"ExtendedStoredAsDouble",
     [] {
       result = static_cast<double>(Extended(1e300) * (1e300 + zero));
       LetTheUnitReport();
     },
     PcErrorFloatOverflow},
    {"ZeroByZero", [] { result = static_cast<double>(Extended(zero) / zero); },
     PcErrorInvalidFloat},
    {"SquareRootOfNegative", [] { result = static_cast<double>(Sqrt(Extended(zero) - 1)); },
     PcErrorInvalidFloat},
    {"RoundOutOfRange", [] { result = Round(Extended(3e9) + zero); }, PcErrorInvalidFloat},
    {"TruncOutOfRange", [] { result = Trunc(Extended(-3e9) + zero); }, PcErrorInvalidFloat},
    {"RoundOfADoubleOutOfRange", [] { result = Round(3e9 + zero); }, PcErrorInvalidFloat},
#if EXTENDED_SOFTWARE
    {"OrderOfAQuietNaN",
     [] { result = Extended::FromBits(0x7FFF, 0xC000000000000000u) < Extended(zero) ? 1 : 0; },
     PcErrorInvalidFloat},
#else
    // The hardware's own: doubles in the SSE unit, and the integer division.
    {"DoubleDivision", [] { result = 1.0 / zero; }, PcErrorDivisionByZero},
    {"IntegerDivision", DivideIntegerByZero, PcErrorDivisionByZero},
    {"DoubleOverflow", [] { result = DBL_MAX * (2.0 + zero); }, PcErrorFloatOverflow},
    {"DoubleZeroByZero", [] { result = zero / zero; }, PcErrorInvalidFloat},
    {"DoubleSquareRootOfNegative", [] { result = std::sqrt(zero - 1.0); }, PcErrorInvalidFloat},
#endif
};

class FloatFaultTest : public testing::TestWithParam<Fault> {};

TEST_P(FloatFaultTest, FaultEndsWithItsReportAtTheFaultingCode) {
  const Fault& fault = GetParam();
  const ChildResult run = RunInChild([&] {
    ArmFaults();
    fault.raise();
  });
  EXPECT_EQ(run.exitCode, fault.code);
  const std::string location = ReportLocation(run.out, fault.code);
  ASSERT_NE(location, "") << run.out;
  EXPECT_NE(SourceLinesOf(location).find("float_faults_test.cpp:"), std::string::npos)
      << SourceLinesOf(location);
}

INSTANTIATE_TEST_SUITE_P(Faults, FloatFaultTest, testing::ValuesIn(Faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FloatFaultTest, UnderflowAndInexactGoOn) {
  const ChildResult run = RunInChild([] {
    ArmFaults();
    result = DBL_MIN / (3.0 + zero);
    result = static_cast<double>(Extended(0x1p-1000) * 0x1p-1000);
    result = static_cast<double>(Extended(1.0) / (3 + zero));
  });
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace
