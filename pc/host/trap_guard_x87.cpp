#include "pc/host/trap_guard.h"

#include <cfenv>

PcTrapGuard::PcTrapGuard() : savedTraps_(fedisableexcept(FE_ALL_EXCEPT)) {}

// Flags the host code raised are cleared first: unmasked, they would trap at once.
PcTrapGuard::~PcTrapGuard() {
  feclearexcept(FE_ALL_EXCEPT);
  if (savedTraps_ > 0) feenableexcept(savedTraps_);
}
