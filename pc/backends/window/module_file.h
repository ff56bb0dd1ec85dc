// The window module's file, checked before the loader maps it: a file the loader would block on
// (a FIFO), crash on (cut short: its pages past the end fault as the loader touches them) or
// refuse with a message about something else is told apart here, in words of our own.
#pragma once

#include <string>

// What is wrong with the open file `fd` as a shared object of this machine, in a few words; empty
// when it is a regular file that holds a whole ELF shared object of the machine's class, byte
// order and processor.
std::string ModuleFileProblem(int fd);
