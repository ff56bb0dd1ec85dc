// Runs a piece of work in a child process, so that a library that crashes, hangs or asks for
// all the memory on a malformed file cannot take the program down with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ChildLimits {
  double seconds;
  long megabytes;                    // address space the child may take beyond what it starts with
  std::vector<std::string> folders;  // the folders the child may read, where there is Landlock
};

struct ChildOutcome {
  enum class Kind {
    Done,         // bytes hold the work's result
    Refused,      // the work threw a Failure: bytes hold its text
    OutOfMemory,  // the memory limit was reached
    TimedOut,
    Crashed,      // ended by a signal: code is the signal
    Exited,       // ended with another exit code: code
    Stopped,      // the sandbox stopped a system call: code is its number
    Unsandboxed,  // the kernel refused the sandbox that it offers
  };
  Kind kind = Kind::Crashed;
  std::string bytes;
  int code = 0;
  bool sandboxed = false;  // by seccomp
  bool confined = false;   // by Landlock, to the folder
};

// Runs `work` in a child with its standard output and error sent to /dev/null, no core file,
// no other file open, the address space limited and the time limited, in the sandbox where the
// kernel has one (sandboxed says whether it ran there), ended with its parent. `waiting` is
// called every tenth of a second while the child runs.
ChildOutcome RunIsolated(const std::function<std::string()>& work, const ChildLimits& limits,
                         const std::function<void()>& waiting);
