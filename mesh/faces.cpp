#include "mesh/faces.h"
