#include "pc/host/publish_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/host/write_all.h"

namespace {

bool SystemError(HostPublishFailure& failure) {
  failure = {HostPublishRefusal::SystemError, errno != 0 ? errno : EIO};
  return false;
}

}  // namespace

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

bool HostPublishBytes(const std::string& name, const std::string& bytes,
                      HostPublishFailure& failure) {
  HostPublishedFile file;
  if (!HostPublishOpen(name, file, failure)) return false;
  if (!PcWriteAll(file.fd, bytes.data(), bytes.size())) {
    SystemError(failure);
    HostPublishAbandon(file);
    close(file.fd);
    return false;
  }
  const bool published = HostPublishCommit(file, failure);
  if (!published) HostPublishAbandon(file);
  close(file.fd);
  return published;
}

bool HostPublishThroughStream(const std::string& name, HostPublishFailure& failure,
                              bool (*write)(FILE* file, void* context), void* context) {
  HostPublishedFile published;
  if (!HostPublishOpen(name, published, failure)) return false;
  FILE* file = fdopen(published.fd, "wb");
  if (file == nullptr) {
    SystemError(failure);
    HostPublishAbandon(published);
    close(published.fd);
    return false;
  }
  bool written = write(file, context);
  if (written && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
    SystemError(failure);
    written = false;
  }
  written = written && HostPublishCommit(published, failure);
  if (!written) HostPublishAbandon(published);
  std::fclose(file);
  return written;
}
