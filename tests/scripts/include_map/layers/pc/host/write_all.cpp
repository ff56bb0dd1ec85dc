// A leaf of the PC that includes more of it.
#include "pc/host/write_all.h"

#include "pc/host/host_time.h"

void WriteAll() {}
