// The graphics use the vector math, which only the mesh and the shell use.
#include "math3d/math3d.h"
#include "pc/vga.h"
