// The angle tables of the x87 as constants, for the builds that have no x87 to compute them.
#pragma once

#include "math3d/math3d.h"

extern const double SineOfDegree[AngleCount];
extern const double CosineOfDegree[AngleCount];
