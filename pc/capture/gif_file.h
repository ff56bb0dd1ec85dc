// The file of a GIF recording, kept at every moment a prefix of the GIF it will be, so that a
// reader that copies it, or a program killed at any instant, finds the frames written whole.
//
// The first part (the header and the first frame) is written with the trailer and published under
// the name (pc/host/publish.h), so the name never holds an empty or partial first frame. Each
// later frame is written in one write over the trailer, with a trailer of its own after it:
// between two frames the file is a whole GIF that ends at its trailer. A write that fails is
// undone, and so is one that an ending signal interrupts (GifFileRestoreOnSignal), leaving the
// frames written before it and the trailer; SIGKILL in the middle of a frame's write leaves the
// frames before it whole and that frame cut short, with no trailer and nothing after one.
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

// The recording's file cut back to its last whole frame and its trailer, should a frame's write
// be under way: for an ending signal, safe inside its handler.
void GifFileRestoreOnSignal();
