// Command line and files of the emulated DOS: the program's arguments, the existence test of a
// path, and text files read line by line. A failure to open, read or close a text file ends the
// program with the run-time error carrying the matching DOS error code.
#pragma once

#include <cstdint>

// Keeps the host's arguments for PcParamCount and PcParamStr; called once at start-up. No
// arguments at power-on.
void PcFilesStart(int argc, char** argv);

// Arguments after the program name; argument 1 is the first.
// Each is taken whole as the host passed it; 0 gives the program's path, other indexes "".
int PcParamCount();
const char* PcParamStr(int index);

// True when the path, as typed, names an existing regular file.
bool PcFileExists(const char* path);

// Why PcFileExists last said false, as the DOS error code that opening the path would have
// given (2 not found, 3 path not found, 5 access denied for a directory, ...); 0 when it said
// true, or has not been asked since the start.
int PcFileExistsError();

inline constexpr int PcTextBufferSize = 65536;
inline constexpr int PcMaxLineLength = 255;

// An open text file; plain storage, so it lives wherever its user keeps it.
struct PcTextFile {
  int handle;
  int bufferLength;
  int bufferPosition;
  bool physicalEnd;
  uint8_t buffer[PcTextBufferSize];
};

void PcTextOpen(PcTextFile& file, const char* path);

// Reads the next line into `line`, at most 255 characters (the rest of a longer line is
// skipped), and returns its length. A line ends at CR, CR LF or LF; Ctrl-Z ends the file.
int PcTextReadLine(PcTextFile& file, char (&line)[PcMaxLineLength]);

// True at the physical end of the file or before a Ctrl-Z.
bool PcTextEof(PcTextFile& file);

void PcTextClose(PcTextFile& file);
