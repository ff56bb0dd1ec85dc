// The host, beneath the captures and the devices, includes one of each.
#include "pc/capture/capture.h"
#include "pc/clock.h"
