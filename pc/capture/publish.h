// A capture's file put under its name whole, for the PNG images and the GIF alike: written under
// a temporary name beside the file that the name stands for, then renamed onto it, so that the
// name never holds a partial file. The name may stand for a file through symbolic links: the
// file they lead to is the one replaced, the links stay. A file already there keeps its mode, and
// its owner and group where the user may give them. A name that is a FIFO, a device or a
// directory is refused, as no capture may turn it into a file.
//
// Where the directory cannot take the temporary file but the file itself can be written (a
// writable file in a read-only directory), it is written in place: then it is not whole at every
// moment while it is written.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

struct PcPublishedFile {
  int fd = -1;            // open for writing from its start
  std::string target;     // the file written: the name, or what its symbolic links lead to
  std::string temporary;  // beside the target; empty when the file is written in place
};

// Opens the file that `name` is to be published under; false, with the reason, when it cannot
// be.
bool PcPublishOpen(const std::string& name, PcPublishedFile& file, std::string& reason);

// Puts what has been written under the name; the descriptor stays open, for more to be written
// in place. False, with the reason, when it cannot be: then nothing is under the name that was
// not there before.
bool PcPublishCommit(PcPublishedFile& file, std::string& reason);

// Gives up the file: the temporary one removed, or one written in place, which is cut short,
// removed. The descriptor is the caller's to close.
void PcPublishAbandon(PcPublishedFile& file);

// The temporary file not yet renamed, removed: for an ending signal, safe inside its handler.
void PcPublishRemovePending();

// A whole file published under `name` through a stdio stream that `write` fills: true when
// `write` did and the file is under the name. On false nothing new is under the name, and
// `reason` says why unless `write` returned false, which keeps its own account of the failure.
template <typename Write>
bool PcPublishThroughStream(const std::string& name, std::string& reason, Write write) {
  PcPublishedFile published;
  if (!PcPublishOpen(name, published, reason)) return false;
  FILE* file = fdopen(published.fd, "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    close(published.fd);
    PcPublishAbandon(published);
    return false;
  }
  bool written = write(file);
  if (written && std::ferror(file) != 0) {
    reason = std::strerror(errno != 0 ? errno : EIO);
    written = false;
  }
  if (std::fclose(file) != 0 && written) {
    reason = std::strerror(errno);
    written = false;
  }
  if (!written) {
    PcPublishAbandon(published);
    return false;
  }
  return PcPublishCommit(published, reason);
}
