// Closed standard streams are opened on /dev/null; open ones are left as they are.
#include "pc/host/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In the child: closes the streams in `closed` (bit n for descriptor n), then, after the call,
// exits 0 when each closed one is open on /dev/null, for reading (0) or writing (1, 2), and
// each other one is still the file it was; else 10 + the stream at fault.
[[noreturn]] void CloseThenKeepOpen(unsigned closed) {
  struct stat null = {};
  struct stat before[3] = {};
  if (stat("/dev/null", &null) != 0) _exit(9);
  for (int stream = 0; stream <= 2; ++stream) {
    if (fstat(stream, &before[stream]) != 0) _exit(8);
    if ((closed & (1U << stream)) != 0) close(stream);
  }
  PcKeepStandardStreamsOpen();
  for (int stream = 0; stream <= 2; ++stream) {
    struct stat now = {};
    if (fstat(stream, &now) != 0) _exit(10 + stream);
    const bool wasClosed = (closed & (1U << stream)) != 0;
    const int wantedAccess = stream == 0 ? O_RDONLY : O_WRONLY;
    const bool right =
        wasClosed ? SameFile(now, null) && (fcntl(stream, F_GETFL) & O_ACCMODE) == wantedAccess
                  : SameFile(now, before[stream]);
    if (!right) _exit(10 + stream);
  }
  _exit(0);
}

TEST(StandardStreamsTest, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept) {
  for (const unsigned closed : {0U, 1U, 2U, 4U, 3U, 5U, 6U, 7U}) {
    EXPECT_EXIT(CloseThenKeepOpen(closed), testing::ExitedWithCode(0), "") << "closed " << closed;
  }
}

}  // namespace
