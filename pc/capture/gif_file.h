// The file of a GIF recording, kept a whole GIF on disk at every moment, so that a program killed
// at any instant leaves either no file or one that ends with its last complete frame.
//
// The first part (the header and the first frame) is written with the trailer and published under
// the name (pc/capture/publish.h: a temporary file beside it renamed onto it), so the name never
// holds an empty or partial file.
// Each later frame is written behind the trailer, with a trailer of its own after it, and only
// then is the old trailer byte turned into the frame's first byte: until that one-byte write, a
// reader stops at the old trailer; after it, at the new one. A write that fails is undone, so
// the file keeps the frames written before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GifFileOnDisk {
 public:
  GifFileOnDisk() = default;
  ~GifFileOnDisk();
  GifFileOnDisk(const GifFileOnDisk&) = delete;
  GifFileOnDisk& operator=(const GifFileOnDisk&) = delete;

  // Each returns false when the file could not be written; Failure() says why, and the file is
  // closed as it last stood whole (or, when even the first part failed, not there at all).
  bool Create(const std::string& path, const uint8_t* bytes, size_t size);
  bool Append(const uint8_t* bytes, size_t size);
  // Writes over bytes already in the file, a few at a time (a frame's delay).
  bool Overwrite(uint64_t offset, const uint8_t* bytes, size_t size);
  bool Close();

  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return length_; }
  const char* Failure() const { return failure_.c_str(); }

 private:
  bool Fail();

  int fd_ = -1;
  uint64_t length_ = 0;  // the whole GIF, its trailer included
  std::string failure_;
};
