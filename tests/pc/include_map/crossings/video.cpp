// A device that reaches past the capture's interface and into a layer above the PC.
#include "shell/animation.h"
#include "tests/pc/include_map/crossings/capture/capture.h"
#include "tests/pc/include_map/crossings/capture/gif.h"
