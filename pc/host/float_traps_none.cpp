// The software build's floating-point faults: the arithmetic finds them in its own results and
// hands them to PcRunError through the hook the program installs, so no trap is armed and host
// code needs no guard.
#include "pc/host/float_traps.h"
#include "pc/host/trap_guard.h"

void PcInstallFloatTraps(PcFloatFaultReport) {}

PcTrapGuard::PcTrapGuard() : savedTraps_(0) {}

PcTrapGuard::~PcTrapGuard() = default;
