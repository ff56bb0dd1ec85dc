// Standard input, output and error as a program expects to find them: open.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing the program
// opens later (a file, the display's connection) takes its number and is read or written as a
// standard stream. Called first thing, before anything is opened.
void PcKeepStandardStreamsOpen();
