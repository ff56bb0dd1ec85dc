// The software build's faults end the program as the x87 build's traps do: the run-time error
// with its number, at the place of the faulting operation.
#include "shell/float_faults.h"

#include <gtest/gtest.h>

#include "math3d/reals.h"
#include "pc/errors.h"
#include "tests/pc/child.h"

namespace {

volatile double zero = 0.0;
volatile double result = 0.0;

struct Fault {
  const char* name;
  void (*raise)();
  int code;
};

const Fault Faults[] = {
    {"ExtendedDivision", [] { result = Extended(1.0) / Extended(zero); }, PcErrorDivisionByZero},
    {"ExtendedStoredAsDouble", [] { result = Extended(1e300) * (1e300 + zero); },
     PcErrorFloatOverflow},
    {"ZeroByZero", [] { result = Extended(zero) / zero; }, PcErrorInvalidFloat},
    {"SquareRootOfNegative", [] { result = Sqrt(Extended(zero) - 1); }, PcErrorInvalidFloat},
    {"RoundOutOfRange", [] { result = Round(Extended(3e9) + zero); }, PcErrorInvalidFloat},
    {"TruncOutOfRange", [] { result = Trunc(Extended(-3e9) + zero); }, PcErrorInvalidFloat},
    {"RoundOfADoubleOutOfRange", [] { result = Round(3e9 + zero); }, PcErrorInvalidFloat},
    {"OrderOfAQuietNaN",
     [] { result = Extended::FromBits(0x7FFF, 0xC000000000000000u) < Extended(zero) ? 1 : 0; },
     PcErrorInvalidFloat},
};

class FloatFaultTest : public testing::TestWithParam<Fault> {};

TEST_P(FloatFaultTest, FaultEndsWithItsReportAtTheFaultingCode) {
  const Fault& fault = GetParam();
  const ChildResult run = RunInChild([&] {
    ReportFloatFaults();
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
    ReportFloatFaults();
    result = Extended(0x1p-1000) * 0x1p-1000;
    result = Extended(1.0) / (3 + zero);
  });
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace
