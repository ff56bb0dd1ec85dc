// The floating-point faults end the program with the run-time error and its number, at the place
// of the faulting operation, in both builds: the x87's traps (armed by PcInstallFloatTraps, as
// PcStart arms them) and the software arithmetic's reports (through the program's hook). One
// table for both; the faults only the hardware raises, and those only the software type can be
// made to meet, are rows of their build alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <string_view>

#include "math3d/reals.h"
#include "pc/errors.h"
#include "pc/exit.h"
#include "pc/exit_signals.h"
#include "pc/host/float_traps.h"
#include "tests/support/child.h"
#include "tests/support/run_program.h"

#if EXTENDED_SOFTWARE
#include "shell/float_faults.h"
#endif

namespace {

volatile double zero = 0.0;
volatile double result = 0.0;

// As the program arms them: the traps (none to arm in the software build, but SIGFPE handled),
// and the software arithmetic's reports.
void ArmFaults() {
  PcInstallFloatTraps(PcReportFloatFault, PcEndBySignal);
#if EXTENDED_SOFTWARE
  ReportFloatFaults();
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

void SayA() {
  (void)!write(STDERR_FILENO, "A", 1);
}
void SayB() {
  (void)!write(STDERR_FILENO, "B", 1);
}

// A SIGFPE that no arithmetic raised, from the program itself or from another process, is no
// fault: it ends the program by SIGFPE, as every ending signal does, after only the signal-safe
// way out (which puts the terminal back), with no report. (Under qemu-user the emulator reports
// the fatal signal itself after the handlers' output.)
TEST(FloatFaultTest, ASentSigfpeEndsTheProgramByTheSignalWithNoReport) {
  const struct {
    const char* name;
    void (*send)();
  } ways[] = {
      {"raise", [] { raise(SIGFPE); }},
      {"kill", [] { kill(getpid(), SIGFPE); }},
      {"sigqueue", [] { sigqueue(getpid(), SIGFPE, sigval{}); }},
      {"another process",
       [] {
         const pid_t parent = getpid();
         if (fork() == 0) {
           kill(parent, SIGFPE);
           _exit(0);
         }
         for (;;) pause();
       }},
  };
  for (const auto& way : ways) {
    // qemu-user can die by SIGSEGV when a SIGFPE from another process interrupts the program's
    // code (about one run in ten on a loaded machine); natively the case is always run.
    if (RunsUnderQemuUser() && std::string_view(way.name) == "another process") continue;
    EXPECT_EXIT(
        {
          ArmFaults();
          PcAtExit(SayA, PcExitSafety::SignalSafe);
          PcAtExit(SayB);
          way.send();
          result = 1.0;  // not reached
        },
        testing::KilledBySignal(SIGFPE), "^A($|qemu: )")
        << way.name;
  }
}

#if !EXTENDED_SOFTWARE
// The report of a fault runs after the signal handler has returned, with the unit's traps
// masked and no fault pending: the console, the exit handlers and the window's close never run
// inside the handler. Exit code 0 says so, 1 that it was still in the handler (SIGFPE blocked),
// 2 that the unit could fault again.
TEST(FloatFaultTest, TheReportRunsOutsideTheSignalHandler) {
  EXPECT_EXIT(
      {
        PcInstallFloatTraps(
            [](PcFloatFault, const void*) {
              sigset_t blocked;
              sigprocmask(SIG_BLOCK, nullptr, &blocked);
              if (sigismember(&blocked, SIGFPE) == 1) _exit(1);
              if (fegetexcept() != 0 || fetestexcept(FE_ALL_EXCEPT) != 0) _exit(2);
              _exit(result == 0.0 ? 0 : 3);
            },
            PcEndBySignal);
        result = static_cast<double>(Extended(1.0) / Extended(zero));
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
