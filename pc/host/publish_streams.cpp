// What publishing is built of on every host: the reasons' words, and a file published whole
// through a stream, over the host's open, commit and abandon (publish.cpp, publish_windows.cpp).
#include "pc/host/publish_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// An errno of 0 becomes EIO, so that a failure is never worded as a success.
bool SystemError(HostPublishFailure& failure) {
  failure = {HostPublishRefusal::SystemError, errno != 0 ? errno : EIO};
  return false;
}

}  // namespace

// The text belongs to the program or the C library and is not to be freed; a later strerror may
// overwrite it, so use it at once.
const char* HostPublishReason(const HostPublishFailure& failure) {
  switch (failure.refusal) {
    case HostPublishRefusal::Directory:
      return "es un directorio, no un fichero";
    case HostPublishRefusal::Fifo:
      return "es un FIFO, no un fichero";
    case HostPublishRefusal::Socket:
      return "es un socket, no un fichero";
    case HostPublishRefusal::Device:
      return "es un dispositivo, no un fichero";
    case HostPublishRefusal::StandardOutput:
      return "es el fichero de la salida estandar, que quedaria sin nombre";
    case HostPublishRefusal::StandardError:
      return "es el fichero de la salida de errores, que quedaria sin nombre";
    case HostPublishRefusal::None:
    case HostPublishRefusal::SystemError:
      break;
  }
  return std::strerror(failure.error);
}

bool HostPublishThroughStream(const std::string& name, HostPublishFailure& failure,
                              bool (*write)(FILE* file, void* context), void* context) {
  HostPublishedFile published;
  if (!HostPublishOpen(name, HostPublishInPlace::WhereOnlyTheFileIsWritable, published, failure)) {
    return false;
  }
  FILE* file = fdopen(published.fd, "wb");
  if (file == nullptr) {
    // The reason is taken first, as the calls below may change errno. Without a stream to own the
    // descriptor, it is closed here.
    SystemError(failure);
    HostPublishAbandon(published);
    close(published.fd);
    return false;
  }
  bool written = write(file, context);
  // Bytes still in the stream's buffer must reach the file before it gets its name; ferror also
  // catches a write that failed earlier and that `write` did not report.
  if (written && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
    SystemError(failure);
    written = false;
  }
  // Commit may link the file through its descriptor, so the stream is closed only afterwards.
  written = written && HostPublishCommit(published, failure);
  if (!written) HostPublishAbandon(published);
  std::fclose(file);
  return written;
}
