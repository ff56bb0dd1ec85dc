// A program run as a process from its start to its exit, as the benchmarks time it: spawned
// directly, nothing of its output read. The end-to-end tests' runner (tests/support/run_program) is
// not used here: it forks the caller, reads every byte of the program's output and polls its
// pipes in steps of 10 ms, which would all be timed with the program, and it brings GoogleTest
// into the benchmarks.
#pragma once

// Runs `argv[0]` with the arguments `argv` (ending with a null pointer) and the benchmark's
// environment, standard input from the open file `input` (or /dev/null when it is -1), standard
// output and error to /dev/null. Returns the exit code, or -1 when it could not be run or did
// not exit.
int RunToExit(char* const argv[], int input = -1);
