// Every byte written to a file descriptor: a short write goes on with the rest, and a write
// interrupted by a signal is made again.
#pragma once

#include <cstddef>
#include <cstdint>

// False, with errno set, when the bytes could not all be written.
bool PcWriteAll(int fd, const void* bytes, size_t size);

// The same at `offset` of the file (pwrite), its own offset left where it was.
bool PcWriteAllAt(int fd, const void* bytes, size_t size, uint64_t offset);
