/*
 * Holds a conversion's outputs open from before the work until they are put under their names. The
 * constructor opens them, Publish writes them all before it commits the first, and the destructor
 * abandons what was not committed. A file descriptor below 0 marks a One with nothing open, which
 * both Publish and Close pass over.
 */
#include "tools/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pc/host/write_all.h"
#include "tools/failure.h"

namespace {

// What is under a name that no output may be put under.
const char* NotAFile(HostPublishRefusal refusal) {
  switch (refusal) {
    case HostPublishRefusal::Directory:
      return "is a directory";
    case HostPublishRefusal::Fifo:
      return "is a FIFO, not a file (- writes to standard output)";
    case HostPublishRefusal::Socket:
      return "is a socket, not a file (- writes to standard output)";
    case HostPublishRefusal::Device:
      return "is a device, not a file (- writes to standard output)";
    case HostPublishRefusal::StandardOutput:
      return "is the file standard output writes to, which would be left with no name";
    case HostPublishRefusal::StandardError:
      return "is the file standard error writes to, which would be left with no name";
    // These two say nothing about the kind of file, so the null below sends Open to its message
    // with the system's error text.
    case HostPublishRefusal::None:
    case HostPublishRefusal::SystemError:
      break;
  }
  return nullptr;
}

// A bare name has an empty parent, shown as '.': 'a.asc' gives '.', and 'out/a.asc' gives 'out'.
std::string Place(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

OutputFiles::OutputFiles(const std::string& output, const std::string& buffer) {
  model_.path = output;
  buffer_.path = buffer;
  Open(model_);
  if (!buffer.empty()) Open(buffer_);
}

OutputFiles::~OutputFiles() {
  Close(buffer_);
  Close(model_);
}

void OutputFiles::Publish(const ExportedFiles& files) {
  Write(model_, files.model);
  // Written before the loop commits anything, so a write that fails, as on a full disk, leaves
  // both names as they were.
  if (!buffer_.path.empty()) Write(buffer_, files.buffer);
  for (One* one : {&buffer_, &model_}) {
    if (one->file.fd < 0) continue;
    HostPublishFailure failure;
    if (!HostPublishCommit(one->file, failure)) {
      throw BadFile(one->path, std::string("cannot be replaced: ") + std::strerror(failure.error));
    }
    close(one->file.fd);
    // Cleared so that the destructor does not abandon a published file or close its descriptor a
    // second time, when the number may belong to another file.
    one->file = {};
  }
}

void OutputFiles::Open(One& one) {
  HostPublishFailure failure;
  if (HostPublishOpen(one.path, HostPublishInPlace::Never, one.file, failure)) return;
  const char* notAFile = NotAFile(failure.refusal);
  if (notAFile != nullptr) throw BadFile(one.path, notAFile);
  throw BadFile(one.path,
                "cannot write in " + Place(one.path) + ": " + std::strerror(failure.error));
}

void OutputFiles::Write(One& one, const std::string& bytes) {
  if (!PcWriteAll(one.file.fd, bytes.data(), bytes.size())) {
    throw BadFile(one.path, std::string("cannot write: ") + std::strerror(errno));
  }
}

void OutputFiles::Close(One& one) {
  if (one.file.fd < 0) return;
  HostPublishAbandon(one.file);
  close(one.file.fd);
  one.file = {};
}

void WriteStandardOutput(const std::string& text) {
  if (!PcWriteAll(STDOUT_FILENO, text.data(), text.size())) {
    throw BadFile("standard output", std::string("cannot write: ") + std::strerror(errno));
  }
}
