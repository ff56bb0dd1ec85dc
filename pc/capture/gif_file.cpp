#include "pc/capture/gif_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/capture/publish.h"
#include "pc/host/write_all.h"

namespace {

constexpr uint8_t Trailer = 0x3B;

}  // namespace

GifFileOnDisk::~GifFileOnDisk() {
  if (fd_ >= 0) close(fd_);
}

bool GifFileOnDisk::Create(const std::string& path, const uint8_t* bytes, size_t size) {
  length_ = 0;
  PcPublishedFile published;
  if (!PcPublishOpen(path, published, failure_)) return false;
  if (!PcWriteAllAt(published.fd, bytes, size, 0) ||
      !PcWriteAllAt(published.fd, &Trailer, 1, size)) {
    failure_ = std::strerror(errno != 0 ? errno : EIO);
    close(published.fd);
    PcPublishAbandon(published);
    return false;
  }
  if (!PcPublishCommit(published, failure_)) {
    close(published.fd);
    return false;
  }
  fd_ = published.fd;
  length_ = size + 1;
  return true;
}

bool GifFileOnDisk::Append(const uint8_t* bytes, size_t size) {
  if (size == 0) return true;
  const uint64_t trailerAt = length_ - 1;
  if (!PcWriteAllAt(fd_, bytes + 1, size - 1, length_) ||
      !PcWriteAllAt(fd_, &Trailer, 1, trailerAt + size) ||
      !PcWriteAllAt(fd_, bytes, 1, trailerAt)) {
    return Fail();
  }
  length_ += size;
  return true;
}

bool GifFileOnDisk::Overwrite(uint64_t offset, const uint8_t* bytes, size_t size) {
  return PcWriteAllAt(fd_, bytes, size, offset) || Fail();
}

bool GifFileOnDisk::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    failure_ = std::strerror(errno);
    return false;
  }
  return true;
}

// Whatever was written behind the last trailer goes; what is left is the GIF as it last stood. A
// failed first part leaves no file: its temporary name is already gone.
bool GifFileOnDisk::Fail() {
  failure_ = std::strerror(errno != 0 ? errno : EIO);
  if (fd_ >= 0) {
    // Should this fail too, the bytes behind the trailer stay: a reader stops at it all the same.
    [[maybe_unused]] const int truncated = ftruncate(fd_, static_cast<off_t>(length_));
    close(fd_);
    fd_ = -1;
  }
  return false;
}
