// The host, beneath the captures, includes one of them.
#include "tests/pc/include_map/crossings/capture/capture.h"
