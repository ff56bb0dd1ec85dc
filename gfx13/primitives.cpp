#include "gfx13/primitives.h"
