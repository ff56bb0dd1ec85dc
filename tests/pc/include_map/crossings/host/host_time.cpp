// The host, beneath the captures and the devices, includes one of each.
#include "tests/pc/include_map/crossings/capture/capture.h"
#include "tests/pc/include_map/crossings/clock.h"
