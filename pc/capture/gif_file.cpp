#include "pc/capture/gif_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "pc/host/publish.h"
#include "pc/host/publish_streams.h"
#include "pc/host/write_all.h"

namespace {

constexpr uint8_t Trailer = 0x3B;

// The file a frame is being written into and its length before that frame, for a signal
// handler: the descriptor is set only while the write is under way.
std::atomic<int> writingFd{-1};
std::atomic<uint64_t> wholeLength{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);

// Back to the GIF of `length` bytes, trailer included. Should this fail too, a reader still
// finds every frame before the cut whole.
void CutBackTo(int fd, uint64_t length) {
  [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(length));
  [[maybe_unused]] const bool trailer = PcWriteAllAt(fd, &Trailer, 1, length - 1);
}

}  // namespace

GifFileOnDisk::~GifFileOnDisk() {
  if (fd_ >= 0) close(fd_);
}

bool GifFileOnDisk::Create(const std::string& path, const uint8_t* bytes, size_t size) {
  length_ = 0;
  HostPublishedFile published;
  HostPublishFailure failure;
  if (!HostPublishOpen(path, HostPublishInPlace::WhereOnlyTheFileIsWritable, published, failure)) {
    failure_ = HostPublishReason(failure);
    return false;
  }
  const bool written =
      PcWriteAllAt(published.fd, bytes, size, 0) && PcWriteAllAt(published.fd, &Trailer, 1, size);
  if (!written) failure = {HostPublishRefusal::SystemError, errno != 0 ? errno : EIO};
  if (!written || !HostPublishCommit(published, failure)) {
    failure_ = HostPublishReason(failure);
    HostPublishAbandon(published);
    close(published.fd);
    return false;
  }
  fd_ = published.fd;
  length_ = size + 1;
  return true;
}

bool GifFileOnDisk::Append(const uint8_t* bytes, size_t size) {
  if (size == 0) return true;
  std::string tail(reinterpret_cast<const char*>(bytes), size);
  tail += static_cast<char>(Trailer);
  wholeLength = length_;
  writingFd = fd_;
  const bool written = PcWriteAllAt(fd_, tail.data(), tail.size(), length_ - 1);
  writingFd = -1;
  if (!written) return Fail();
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

// What the failed write left goes; what is left is the GIF as it last stood.
bool GifFileOnDisk::Fail() {
  failure_ = std::strerror(errno != 0 ? errno : EIO);
  if (fd_ >= 0) {
    CutBackTo(fd_, length_);
    close(fd_);
    fd_ = -1;
  }
  return false;
}

void GifFileRestoreOnSignal() {
  const int fd = writingFd;
  if (fd >= 0) CutBackTo(fd, wholeLength);
}
