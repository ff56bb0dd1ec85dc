// The command line of ascconv.
#pragma once

#include <string>
#include <vector>

enum class Format { Asc, Obj, Stl, Ply, Gltf, Glb };

// Which way is up in the input: guessed from its format, or given with --up.
enum class UpAxis { Guess, Y, Z };

// What is said: -q only what failed; by default warnings and the line of each conversion, and
// for a single conversion what it read and how it fitted it; -v that for each of -o's too.
enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
  bool help = false;
  bool version = false;
  std::string input;
  std::string output;  // "-" for standard output, which takes .asc
  // With -o DIRECTORY: every model given, each into DIRECTORY/NAME.asc, one line each.
  std::vector<std::string> inputs;
  std::string outputDirectory;
  std::string place;    // of one of -o's conversions: "[k/n]", shown on a terminal
  std::string refusal;  // of one of -o's conversions: why it is not done, or empty
  Verbosity verbosity = Verbosity::Normal;
  bool inputIsAsc = false;  // read by the programs' own loader; any other model by assimp
  Format outputFormat = Format::Asc;
  const char* program = "polivista";  // the program whose capacity an .asc output fits
  int maxVertices = 0;
  int maxFaces = 0;
  UpAxis up = UpAxis::Guess;
  double scale = 1;                  // --scale: every coordinate times this
  bool join = false;                 // --merge: the scene as one object before fitting
  bool oneSided = false;             // --one-sided: no face drawn from behind too
  bool force = false;                // --force: a .gltf's .bin may replace a file of that name
  std::vector<std::string> allowed;  // --allow: folders besides the model's that it may name
  double timeLimitSeconds = 120;     // for reading the input, in a child process
  long memoryLimitMegabytes = 0;     // --memory-limit; 0: by the input's size (MemoryFor)
};

// Throws Failure (exit code 2) when the command line is not understood.
Options ParseOptions(int argc, char** argv);

// The conversions of -o DIRECTORY: each input with its output, DIRECTORY/NAME.asc after the
// input's name. Inputs that would be written to one output are refused, each with the line
// that names the others.
std::vector<Options> Conversions(const Options& options);

// The text of --help.
const char* UsageText();
