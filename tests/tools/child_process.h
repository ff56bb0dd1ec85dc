// Finding the process that another one started, for the tests of the reading's child.
#pragma once

#include <sys/types.h>

// The process whose parent is `parent`, waited for up to five seconds; 0 when none appears.
pid_t ChildOf(pid_t parent);

// Waits up to five seconds for `child` (a child of this process, or an orphan that came to it
// as its subreaper) to end; kills it if it does not. True when it ended by itself, with its
// status in `status`.
bool EndsSoon(pid_t child, int& status);
