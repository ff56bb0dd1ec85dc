// The software build's floating-point faults: the arithmetic finds them in its own results and
// hands them to PcRunError through the hook the program installs, so no trap is armed and host
// code needs no guard. A SIGFPE is never one of them: it ends the program as an ending signal.
#include <csignal>

#include "pc/host/float_traps.h"
#include "pc/host/trap_guard.h"

namespace {

PcSignalEnd ending = nullptr;

void OnSignal(int signal) {
  ending(signal);
}

}  // namespace

void PcInstallFloatTraps(PcFloatFaultReport, PcSignalEnd endBySignal) {
  ending = endBySignal;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

PcTrapGuard::PcTrapGuard() : savedTraps_(0) {}

PcTrapGuard::~PcTrapGuard() = default;
