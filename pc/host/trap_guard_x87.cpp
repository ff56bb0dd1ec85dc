#include "pc/host/trap_guard.h"

#include <cfenv>

PcHostCode::PcHostCode() : savedTraps_(fedisableexcept(FE_ALL_EXCEPT)) {}

// Flags the host code raised are cleared first: unmasked, they would trap at once.
PcHostCode::~PcHostCode() {
  feclearexcept(FE_ALL_EXCEPT);
  if (savedTraps_ > 0) feenableexcept(savedTraps_);
}
