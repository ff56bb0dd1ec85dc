// The host's command line and files, as the emulated DOS's command line and text files use
// them. File names are host text; on Windows that is UTF-8, the command line taken from its
// wide form so that a name with letters outside the system's code page arrives whole.
#pragma once

// The arguments to keep: on Linux `argv` itself; on Windows the wide command line in UTF-8.
char** PcHostArguments(int& argc, char** argv);

// The program's name without its folder (and, on Windows, without ".exe").
const char* PcHostProgramName();

// A descriptor open for reading, or -1 with errno set.
int PcHostOpenForReading(const char* path);

enum class PcHostFileKind { Missing, Regular, Directory, Other };

// What `path` names; Missing, with errno set, where it names nothing that can be looked at.
PcHostFileKind PcHostKindOf(const char* path);

// Starts the same executable again in the program's place, under the name `name` with `argument`
// as its one argument: on Linux by exec; on Windows as a new process that the program waits for
// and whose exit code it ends with. Returns only when that cannot be done, with errno set.
void PcHostRestart(const char* name, const char* argument);
