// The converter, which does not run on the emulated PC, reaches into one of its devices.
#include "mesh/asc_writer.h"
#include "pc/files.h"
#include "pc/host/write_all.h"
