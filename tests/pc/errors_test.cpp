#include "pc/errors.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pc/exit.h"
#include "pc/exit_signals.h"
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

// The exit handlers, which title the window's last screen, see the run-time error and the exit
// code the program ends with; a plain exit is no run-time error.
TEST(RunErrorTest, TheExitHandlersSeeTheErrorAndTheCode) {
  static const auto tell = [] {
    std::printf("[%d %d]", PcRunErrorCode(), PcExitCode());
    std::fflush(stdout);
  };
  const struct {
    const char* name;
    void (*end)();
    const char* told;
  } cases[] = {
      {"a run-time error", [] { PcRunError(5, nullptr); }, "[5 5]"},
      {"a plain exit", [] { PcExit(1); }, "[0 1]"},
  };
  for (const auto& c : cases) {
    const ChildResult result = RunInChild([&c] {
      PcAtExit([] { tell(); });
      c.end();
    });
    EXPECT_NE(result.out.find(c.told), std::string::npos) << c.name << ": " << result.out;
  }
}

// Each code a user can meet has its meaning; another code says it is unknown.
TEST(RunErrorTest, EachCodeHasItsMeaning) {
  const struct {
    int code;
    const char* meaning;
  } cases[] = {
      {2, "archivo no encontrado"},
      {3, "ruta no encontrada"},
      {5, "acceso denegado"},
      {PcErrorHeapOverflow, "memoria insuficiente para el mont\u00f3n"},
      {PcErrorFloatOverflow, "desbordamiento de coma flotante"},
      {PcErrorInvalidFloat, "operaci\u00f3n de coma flotante no v\u00e1lida"},
      {PcErrorDivisionByZero, "divisi\u00f3n por cero"},
      {99, "error desconocido"},
  };
  for (const auto& c : cases) EXPECT_STREQ(PcErrorMeaning(c.code), c.meaning) << c.code;
}

// The x87 build's guard of host code. (The faults themselves, in both builds, are the shell
// tests' concern, where the program arms them: tests/shell/float_faults_test.cpp.)
#if !EXTENDED_SOFTWARE

volatile double zero = 0.0;
volatile Extended zeroExtended = 0.0L;
volatile double result = 0.0;

TEST(HostCodeTest, MasksTheTrapsAndRestoresThemWithNoFlagLeftPending) {
  const ChildResult run = RunInChild([] {
    PcInstallFloatTraps(PcReportFloatFault, PcEndBySignal);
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
