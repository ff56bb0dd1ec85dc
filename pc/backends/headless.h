// The headless back end: no window, no input events (keys come from standard input), and the
// virtual clock, so that a run is repeatable to the byte.
#pragma once

#include <memory>

#include "pc/backends/backend.h"

std::unique_ptr<PcBackend> PcCreateHeadlessBackend();
