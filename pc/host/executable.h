// Where the program's own code is loaded, so that a code address can be reported as its offset
// in the executable (the run-time error's location).
#pragma once

#include <cstdint>

// The load address that the executable's addresses are offsets from: on Linux the program's
// (position-independent) base; on Windows its image's base, so that the offset is the address
// relative to the image (add the ImageBase of its header for addr2line); in the browser 0, a
// code address being the offset in the .wasm file already.
uintptr_t PcExecutableBase();
