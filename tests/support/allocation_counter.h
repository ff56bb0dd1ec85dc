// The count of the process's allocations kept by tests/support/allocation_counter.c.
#pragma once

extern "C" unsigned long CountedAllocations;
