// The signals whose default action ends the process, caught so that a program can put things
// right before it ends by the same signal: a leaf of the host, with nothing else of the PC, for
// the exit's handlers and for the publisher's pending files.
#pragma once

#include <initializer_list>

// From then on every signal whose default is to end the process (or dump its core) runs
// `handler`, with the others of them blocked while it does; but SIGKILL, which cannot be caught,
// those in `except`, and those the program was started with ignored (as nohup does with SIGHUP),
// which stay ignored. The real-time signals are among them.
void HostCatchEndingSignals(void (*handler)(int signal), std::initializer_list<int> except = {});

// From inside a signal handler: gives `signal` its default action and raises it again,
// unblocked, so that the process ends by it and the shell sees the status it would have seen.
void HostEndBySignal(int signal);
