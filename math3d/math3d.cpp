#include "math3d/math3d.h"
