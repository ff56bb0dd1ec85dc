#include "mesh/asc_loader.h"
