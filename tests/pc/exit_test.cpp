// The way out: each handler once, the last registered first, whatever ends the program.
#include "pc/exit.h"
#include "pc/exit_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace {

void Say(const char* text) {
  (void)!write(STDERR_FILENO, text, 1);
}

void A() {
  Say("A");
}
void B() {
  Say("B");
}
void C() {
  Say("C");
}

TEST(ExitTest, HandlersRunOnceLastRegisteredFirst) {
  EXPECT_EXIT(
      {
        PcAtExit(A);
        PcAtExit(B, PcExitSafety::SignalSafe);
        PcAtExit(C);
        PcExit(7);
      },
      testing::ExitedWithCode(7), "^CBA$");
}

// A handler that ends the program itself leaves the rest to its own call, which runs each of
// them once and ends with its code.
TEST(ExitTest, AHandlerThatEndsTheProgramLeavesTheRestToThatCall) {
  EXPECT_EXIT(
      {
        PcAtExit(A);
        PcAtExit([] {
          Say("B");
          PcExit(9);
        });
        PcAtExit(C);
        PcExit(7);
      },
      testing::ExitedWithCode(9), "^CBA$");
}

// (Under qemu-user, which runs a cross build's tests, the emulator reports the fatal signal itself
// after the handlers' output.)
TEST(ExitTest, AnEndingSignalRunsOnlyTheSignalSafeHandlersAndEndsByTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGSEGV, SIGUSR1, SIGXFSZ, SIGPIPE, SIGRTMIN + 3}) {
    EXPECT_EXIT(
        {
          PcAtExit(A, PcExitSafety::SignalSafe);
          PcAtExit(B);
          PcAtExit(C, PcExitSafety::SignalSafe);
          PcExitOnSignals();
          raise(signal);
        },
        testing::KilledBySignal(signal), "^CA($|qemu: )")
        << signal;
  }
}

TEST(ExitTest, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        PcAtExit(A, PcExitSafety::SignalSafe);
        PcExitOnSignals();
        raise(SIGHUP);
        PcExit(0);
      },
      testing::ExitedWithCode(0), "^A$");
}

}  // namespace
