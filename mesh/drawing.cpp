#include "mesh/drawing.h"
