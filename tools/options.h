// The command line of ascconv.
#pragma once

#include <string>
#include <vector>

enum class Format { Asc, Obj, Stl, Ply, Gltf, Glb };

// Which way is up in the input: guessed from its format, or given with --up.
enum class UpAxis { Guess, Y, Z };

struct Options {
  bool help = false;
  bool version = false;
  std::string input;
  std::string output;  // "-" for standard output, which takes .asc
  // With -o DIRECTORY: every model given, each into DIRECTORY/NAME.asc, one line each.
  std::vector<std::string> inputs;
  std::string outputDirectory;
  bool inputIsAsc = false;  // read by the programs' own loader; any other model by assimp
  Format outputFormat = Format::Asc;
  const char* program = "polivista";  // the program whose capacity an .asc output fits
  int maxVertices = 0;
  int maxFaces = 0;
  UpAxis up = UpAxis::Guess;
  double scale = 1;               // --scale: every coordinate times this
  bool join = false;              // --merge: the scene as one object before fitting
  bool force = false;             // --force: a .gltf's .bin may replace a file of that name
  double timeLimitSeconds = 120;  // for reading the input, in a child process
  long memoryLimitMegabytes = 4096;
};

// Throws Failure (exit code 2) when the command line is not understood.
Options ParseOptions(int argc, char** argv);

// The conversions of -o DIRECTORY: each input with its output, DIRECTORY/NAME.asc after the
// input's name. Throws Failure (exit code 2) when two inputs would be written to one output.
std::vector<Options> Conversions(const Options& options);

// The text of --help.
const char* UsageText();
