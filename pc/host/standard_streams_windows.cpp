// On Windows a program started without a standard stream (from Explorer, or with it closed) has
// no handle for it: NUL is opened in its place, on its descriptor.
#include <fcntl.h>
#include <io.h>

#include "pc/host/standard_streams.h"

void PcKeepStandardStreamsOpen() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (_get_osfhandle(stream) != -1) continue;
    const int null = _open("NUL", (stream == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (null < 0) continue;
    if (null != stream) {
      _dup2(null, stream);
      _close(null);
    }
  }
}
