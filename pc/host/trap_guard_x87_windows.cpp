#include "pc/host/float_unit_windows.h"
#include "pc/host/trap_guard.h"

PcTrapGuard::PcTrapGuard() : savedTraps_(FloatTrapsUnmasked()) {
  SetFloatTraps(0);
}

// Flags the host code raised are cleared first: unmasked, they would trap at once. SDL's
// renderer, among others, leaves them set. The precision is set back too, as a graphics driver
// may leave the x87 at less.
PcTrapGuard::~PcTrapGuard() {
  SetFloatTraps(savedTraps_);
  SetExtendedPrecision();
}
