// The sandbox of the process that reads a model: a seccomp filter that stops it, with a report
// to its parent, as soon as it tries to connect or listen, start a program, open a file for
// writing, create, rename or remove one, or reach into another process.
#pragma once

#include <string>
#include <vector>

// The kernel takes seccomp filters. Where it does not, the reading runs with its limits and
// the model's folder as its only place to read, but without the sandbox.
bool SandboxAvailable();

// Enters the sandbox, for good. A call it stops writes `stoppedTag` and the call's number
// (an int, in the native layout) to `report` and ends the process. False when the kernel
// refuses the filter.
bool EnterSandbox(int report, char stoppedTag);

// Where the kernel has Landlock: from now on the process may open files only to read them, and
// only below one of `folders` (an open fails with EACCES elsewhere). False where it has not, and
// then nothing changes.
bool ReadOnlyBeneath(const std::vector<std::string>& folders);

// Drops every capability the process has, from its bounding set too (as root), so that root's
// powers do not reach the reading. Where it may not drop one (not root), it has none to use.
void DropCapabilities();

// The name of a system call from its number, such as "connect".
std::string SystemCallName(int number);
