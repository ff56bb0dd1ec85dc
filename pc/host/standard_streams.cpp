#include "pc/host/standard_streams.h"

#include <fcntl.h>

#include <cerrno>

void PcKeepStandardStreamsOpen() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as those below it are open. Where /dev/null is
    // missing it stays closed: the program goes on as it was started.
    open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
  }
}
