// The demo uses a tool.
#include "mesh/drawing.h"
#include "pc/host/trap_guard.h"
#include "tools/options.h"
