// A folder the rules do not name.
#include "mesh/mesh.h"
