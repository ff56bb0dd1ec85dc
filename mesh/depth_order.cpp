#include "mesh/depth_order.h"
