// A file put under its name whole or not at all, for the screen captures, the thumbnailer and
// ascconv alike. Includes nothing else of the PC, so that the tools and the desktop use it too.
//
// The file is written unnamed (O_TMPFILE) in the directory of the file that the name stands
// for, and linked in under its name once whole: an end at any moment, SIGKILL included, leaves
// nothing new beside it. The name may stand for a file through symbolic links: the file they
// lead to is the one replaced, the links stay. A file already there keeps its mode, and its owner
// and group where the user may give them. A name that is a FIFO, a socket, a device or a
// directory is refused, and so is the file that standard output or standard error writes to,
// which a new file under its name would leave them writing to a file no name leads to.
//
// A file that replaces another is linked under a hidden name beside it and renamed onto it: a
// SIGKILL between those two system calls leaves the whole new file under the hidden name. Where
// the file system has no unnamed files, the file is written under such a hidden name from the
// start; an ending signal whose handler calls HostPublishRemovePending removes it, SIGKILL leaves
// it. Where the directory cannot take a new file but the file itself can be written (a writable
// file in a read-only directory), it may be written in place, where the caller allows it: then it
// is not whole at every moment, and a failure leaves it cut short.
#pragma once

#include <string>

enum class HostPublishRefusal {
  None,
  SystemError,  // the system's error number says why
  Directory,
  Fifo,
  Socket,
  Device,
  StandardOutput,  // the file that standard output writes to
  StandardError,
};

struct HostPublishFailure {
  HostPublishRefusal refusal = HostPublishRefusal::None;
  int error = 0;  // errno, for SystemError
};

// Whether a file may be written in place where it cannot be published beside it.
enum class HostPublishInPlace { Never, WhereOnlyTheFileIsWritable };

struct HostPublishedFile {
  int fd = -1;            // open for writing from its start
  std::string target;     // the file written: the name, or what its symbolic links lead to
  std::string temporary;  // the hidden name it is written under; empty when unnamed or in place
  bool unnamed = false;   // made with O_TMPFILE, not yet linked in
  bool inPlace = false;   // the target itself, cut short when opened
  int pendingSlot = -1;   // where a signal handler finds the hidden name
};

// Opens the file that `name` is to be published under; false, with the reason, when it cannot
// be.
bool HostPublishOpen(const std::string& name, HostPublishInPlace inPlace, HostPublishedFile& file,
                     HostPublishFailure& failure);

// Puts what has been written under the name; the descriptor stays open, for more to be written
// in place. False, with the reason, when it cannot be: then HostPublishAbandon takes it away.
bool HostPublishCommit(HostPublishedFile& file, HostPublishFailure& failure);

// Gives up the file, once or more: an unnamed one is left to go with its descriptor, a hidden one
// removed, and one written in place, which is cut short, removed. The descriptor is the caller's
// to close.
void HostPublishAbandon(HostPublishedFile& file);

// The hidden files not yet renamed, removed: for an ending signal, safe inside its handler. Only
// the process that made them removes them (not a child that inherited the handler).
void HostPublishRemovePending();

// For a program without handlers of its own: every signal that ends a program by default (but
// SIGKILL, SIGSTOP and the ones it ignores) removes the pending files first, then ends it as the
// signal would have.
void HostPublishRemovePendingOnSignals();
