// A device that reaches past the capture's interface and into a layer above the PC.
#include "pc/capture/capture.h"
#include "pc/capture/gif.h"
#include "shell/animation.h"
