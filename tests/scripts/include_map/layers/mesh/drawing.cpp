// The mesh reaches up into the shell.
#include "math3d/reals.h"
#include "pc/memory.h"
#include "shell/light.h"
