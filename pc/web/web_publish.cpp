// Publishing in the browser: the files are the module's own, in its memory, and nothing but the
// page reads them, once the program has said they are whole (web/pc_host.js). So a file is
// written under its name from the start, and one that is given up is removed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/host/publish.h"

bool HostPublishOpen(const std::string& name, HostPublishInPlace, HostPublishedFile& file,
                     HostPublishFailure& failure) {
  file = {};
  file.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file.fd < 0) {
    failure = {HostPublishRefusal::SystemError, errno};
    return false;
  }
  file.target = name;
  file.inPlace = true;
  return true;
}

bool HostPublishCommit(HostPublishedFile& file, HostPublishFailure&) {
  file.inPlace = false;
  return true;
}

void HostPublishAbandon(HostPublishedFile& file) {
  if (file.inPlace) unlink(file.target.c_str());
  file.inPlace = false;
}

// No signal ends the page's program: there is nothing pending to remove.
void HostPublishRemovePending() {}

void HostPublishRemovePendingOnSignals() {}
