/*
 * Turns the command line into Options in one pass over the arguments, then checks what can be
 * judged only once they are all known: the maxima against the chosen program's capacity, and the
 * two formats against each other. With -o the formats wait for Conversions, which makes one
 * Options for each input and marks clashing outputs with a refusal instead of throwing, so that
 * the other models can still be converted. The helpers throw BadUsage with the option's name and
 * the text given.
 */
#include "tools/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/failure.h"

namespace {

// Options::program keeps the `program` pointer beyond the parsing, so the names must last as long
// as the run, as string literals do.
struct Capacity {
  const char* program;
  int vertices, faces;
};

// The two programs, as their loaders cut a mesh short.
constexpr Capacity Capacities[] = {{"polivista", 870, 870}, {"dudidaz", 920, 920}};

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  // tolower is defined only for the values of an unsigned char and EOF; a byte above 127 in a
  // plain char could reach it as a negative number.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The format of a file by its extension, in any letter case; false for any other.
bool FormatOf(const std::string& path, Format& format) {
  const struct {
    const char* extension;
    Format format;
  } known[] = {{".asc", Format::Asc}, {".obj", Format::Obj},   {".stl", Format::Stl},
               {".ply", Format::Ply}, {".gltf", Format::Gltf}, {".glb", Format::Glb}};
  const std::string lower = Lowercase(path);
  for (const auto& k : known) {
    // The size test refuses a path that is nothing but an extension: '.obj' has no format, while
    // 'a.obj' and 'dir/.obj' have one. `format` is left as it was when nothing matches.
    if (lower.ends_with(k.extension) && lower.size() > std::string_view(k.extension).size()) {
      format = k.format;
      return true;
    }
  }
  return false;
}

// Both bounds are included. strtol tells of trouble in two ways: `end` stops before the terminator
// on trailing text, as at the x of '12x', and errno is set when the number does not fit a long,
// which is why it is cleared first. An empty text would pass the test of `end` and needs its own.
long WholeNumber(const std::string& option, const std::string& text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw BadUsage(option + " takes a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

double Seconds(const std::string& option, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The range is tested in the positive and then negated, so that NaN, for which each comparison
  // is false, is refused; infinity fails the upper bound.
  if (text.empty() || *end != '\0' || errno != 0 || !(value > 0 && value <= 86400)) {
    throw BadUsage(option + " takes a number of seconds above 0, up to 86400, not '" + text + "'");
  }
  return value;
}

// errno is not consulted: a number too large, such as 1e309, comes back as infinity and gets the
// second message, and one so small that it becomes 0 fails the test for above 0, as NaN does.
double Factor(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0)) {
    throw BadUsage(option + " takes a number above 0, not '" + text + "'");
  }
  if (value > DBL_MAX) {
    throw BadUsage(option + " takes a number that a double holds (up to 1.8e308), not '" + text +
                   "'");
  }
  return value;
}

// A folder that is there, its symbolic links resolved.
std::string Folder(const std::string& option, const std::string& text) {
  // With an error_code these calls report a missing path here instead of throwing an exception of
  // their own, so the user gets the option's message. canonical fails when the path does not
  // exist, and is_directory then turns away a plain file.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(text, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    throw BadUsage(option + " takes a folder that is there, not '" + text + "'");
  }
  return folder.string();
}

const Capacity& CapacityOf(const std::string& program) {
  for (const Capacity& c : Capacities) {
    if (program == c.program) return c;
  }
  // The names are written out, so a program added to Capacities has to be added to this message
  // too.
  throw BadUsage("--for takes polivista or dudidaz, not '" + program + "'");
}

UpAxis UpOf(const std::string& axis) {
  if (axis == "y" || axis == "Y") return UpAxis::Y;
  if (axis == "z" || axis == "Z") return UpAxis::Z;
  throw BadUsage("--up takes y or z, not '" + axis + "'");
}

// The maxima: the program's capacity, or smaller ones given with --max-vertices and --max-faces.
void SetMaxima(Options& options, const Capacity& capacity, const std::string& vertices,
               const std::string& faces) {
  const std::string program = capacity.program;
  // An empty text stands for an option not given. At least 3 vertices are asked for, as one
  // triangle needs them, and the upper bound is the capacity, so the long fits the int: for
  // dudidaz 920 passes and 921 throws.
  options.maxVertices = vertices.empty() ? capacity.vertices
                                         : WholeNumber("--max-vertices for " + program, vertices, 3,
                                                       capacity.vertices);
  options.maxFaces = faces.empty()
                         ? capacity.faces
                         : WholeNumber("--max-faces for " + program, faces, 1, capacity.faces);
}

// One side has to be .asc: a.obj to b.asc, a.asc to b.stl and a.asc to b.asc pass, while a.obj to
// b.stl throws. An input with an unknown extension is let through as a model, but an output with
// one is refused.
void CheckFormats(Options& options, bool fitting) {
  Format input = Format::Obj;
  options.inputIsAsc = FormatOf(options.input, input) && input == Format::Asc;
  if (options.output == "-") {
    options.outputFormat = Format::Asc;
  } else if (!FormatOf(options.output, options.outputFormat)) {
    throw BadUsage("the output " + options.output +
                   " must end in .asc, .obj, .stl, .ply, .gltf or .glb");
  }
  // Standard input's format is told by its bytes, once read.
  if (!options.inputIsAsc && options.input != "-" && options.outputFormat != Format::Asc) {
    throw BadUsage("a model is converted into .asc, and only .asc into other formats");
  }
  // `fitting` says that such an option was given, whatever its value, so even --for polivista, the
  // default, is refused for an .obj output.
  if (fitting && options.outputFormat != Format::Asc) {
    throw BadUsage(
        "--for, --max-vertices, --max-faces, --merge and --one-sided are for an .asc output");
  }
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  // The maxima stay text until the loop ends, because their upper bounds depend on --for, which
  // may come after them.
  std::string program = "polivista", maxVertices, maxFaces;
  bool fitting = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone '-' is a file, standing for standard input or output. The test for empty comes before
    // arg[0], and after '--' even another '--' is a file.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    // Steps the loop's own index, so the value is not looked at again as an argument, and it may
    // begin with '-': '-o -v' names a directory -v. Each call takes one more argument, so an
    // option calls it once.
    const auto value = [&]() -> std::string {
      if (i + 1 == argc) throw BadUsage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns before the maxima are set and the files counted, so a caller has to look at help
      // and version before using the rest.
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else if (arg == "--for") {
      program = value();
      fitting = true;
    } else if (arg == "--max-vertices") {
      maxVertices = value();
      fitting = true;
    } else if (arg == "--max-faces") {
      maxFaces = value();
      fitting = true;
    } else if (arg == "-o") {
      options.outputDirectory = value();
      // An empty outputDirectory means further down that -o was not given, so an empty value
      // cannot be let through.
      if (options.outputDirectory.empty()) throw BadUsage(arg + " needs a directory");
    } else if (arg == "-q" || arg == "--quiet") {
      options.verbosity = Verbosity::Quiet;
    } else if (arg == "-v" || arg == "--verbose") {
      options.verbosity = Verbosity::Verbose;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--one-sided") {
      options.oneSided = true;
      fitting = true;
    } else if (arg == "--merge") {
      options.join = true;
      fitting = true;
    } else if (arg == "--scale") {
      options.scale = Factor(arg, value());
    } else if (arg == "--up") {
      options.up = UpOf(value());
    } else if (arg == "--allow") {
      // Each --allow adds a folder, whereas for the other options with a value the last one given
      // counts.
      options.allowed.push_back(Folder(arg, value()));
    } else if (arg == "--time-limit") {
      options.timeLimitSeconds = Seconds(arg, value());
    } else if (arg == "--memory-limit") {
      // The lower bound of 16 keeps out 0, which in Options leaves the limit to the input's size.
      options.memoryLimitMegabytes = WholeNumber(arg, value(), 16, 1L << 24);
    } else {
      throw BadUsage("unknown option " + arg + " (-- ends the options, for a file named so)");
    }
  }
  SetMaxima(options, CapacityOf(program), maxVertices, maxFaces);
  // Taken from the table and not from the local `program`, whose characters go when this function
  // returns.
  options.program = CapacityOf(program).program;
  if (!options.outputDirectory.empty()) {
    if (files.empty()) throw BadUsage("give the models to read into " + options.outputDirectory);
    // CheckFormats is left to Conversions, where each input gets its output. `fitting` needs no
    // check here, since those outputs are all .asc.
    options.inputs = files;
    return options;
  }
  if (files.size() != 2) throw BadUsage("give one model to read and one file to write");
  options.input = files[0];
  options.output = files[1];
  CheckFormats(options, fitting);
  return options;
}

// Works in two passes, since a clash shows only when every output is known. The results keep the
// order of the inputs, so the numbers in `place` and in the refusals, counted from 1, mean the
// same models.
std::vector<Options> Conversions(const Options& options) {
  std::vector<Options> conversions;
  const size_t count = options.inputs.size();
  for (size_t k = 0; k < count; ++k) {
    Options one = options;
    one.inputs.clear();
    one.input = options.inputs[k];
    one.place = "[" + std::to_string(k + 1) + "/" + std::to_string(count) + "]";
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole input is
    // the name.
    std::string name = one.input.substr(one.input.find_last_of('/') + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a dot that begins the name stays: 'dir/a.b.obj' gives
    // 'a.b', and '.mesh' stays '.mesh'.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    one.output = options.outputDirectory + "/" + name + ".asc";
    // Called for the inputIsAsc and outputFormat that it sets; the output ends in .asc, so it does
    // not throw. It has to come before the output is cleared below, as an empty one would be
    // refused.
    CheckFormats(one, false);
    if (one.input == "-") {
      one.output.clear();  // clashes with none
      one.refusal = "not converted: standard input has no name to write it under in " +
                    options.outputDirectory + " (convert it alone: ascconv - OUT.asc)";
    }
    conversions.push_back(std::move(one));
  }
  for (Options& one : conversions) {
    std::vector<size_t> sharing;
    for (size_t k = 0; k < count; ++k) {
      if (conversions[k].output == one.output) sharing.push_back(k + 1);
    }
    // Each output matches itself, so a size of 1 means no clash. Inputs from '-' share the empty
    // output but already have a refusal of their own.
    if (one.input == "-" || sharing.size() == 1) continue;
    std::string numbers;
    for (size_t i = 0; i < sharing.size(); ++i) {
      // The last number is joined by 'and', the others by commas: models 1, 3 and 4 give '1', then
      // '1, 3', then '1, 3 and 4'.
      if (i > 0) numbers += i + 1 == sharing.size() ? " and " : ", ";
      numbers += std::to_string(sharing[i]);
    }
    // Every model of the clash gets this refusal, the first one too, so none is written over
    // another.
    one.refusal =
        "not converted: the models given " + numbers + " would all be written to " + one.output;
  }
  return conversions;
}

// The capacities and the default time limit are repeated here by hand, so a change to Capacities
// or to Options::timeLimitSeconds needs one here.
const char* UsageText() {
  return "Usage: ascconv MODEL OUT.asc [--for polivista|dudidaz] [--max-vertices N]\n"
         "                             [--max-faces N] [--merge] [--one-sided] [--up y|z]\n"
         "                             [--scale S] [-q|-v]\n"
         "       ascconv MODEL.asc OUT.obj|OUT.stl|OUT.ply|OUT.gltf|OUT.glb|OUT.asc [--force]\n"
         "       ascconv -o DIRECTORY MODEL... [options]\n"
         "\n"
         "Converts a 3D model into a 3D Studio ASCII mesh (.asc) that polivista and dudidaz\n"
         "show, and an .asc into today's formats.\n"
         "\n"
         "Into .asc, MODEL is any format that assimp reads (OBJ, STL, PLY, OFF, 3DS, glTF,\n"
         "FBX, COLLADA, ...). Each of its meshes becomes one object, placed as in the scene,\n"
         "triangulated and welded; points and lines are dropped. The model keeps its up\n"
         "direction: Y-up formats (OBJ, glTF, COLLADA, FBX) are turned so that up is +Z, as in\n"
         "3D Studio. Faces are wound so that the outside of a closed surface faces the viewer.\n"
         "A model above the program's capacity is simplified to fit it, its objects sharing\n"
         "the faces by how much of the picture they make.\n"
         "\n"
         "Options:\n"
         "  --for PROGRAM       fit the capacity of polivista (870 vertices, 870 faces; the\n"
         "                      default) or dudidaz (920 and 920)\n"
         "  --max-vertices N    at most N vertices in all (up to the program's capacity)\n"
         "  --max-faces N       at most N faces in all (up to the program's capacity)\n"
         "  --merge             join the scene's objects into one before fitting (done anyway\n"
         "                      for thousands of tiny objects, or where it keeps more)\n"
         "  --one-sided         draw each face from its front only, even one seen from behind\n"
         "                      (by default such a face gets a back where the capacity allows)\n"
         "  --up y|z            the model's up axis, instead of the guess from its format\n"
         "  --scale S           every coordinate times S\n"
         "  -o DIRECTORY        convert every MODEL given into DIRECTORY/NAME.asc, one line\n"
         "                      for each and its warnings; the exit code is 1 if any failed\n"
         "  -q, --quiet         say only what failed\n"
         "  -v, --verbose       say for each of -o's models what was read and fitted\n"
         "  --force             let a .gltf's .bin replace a file of that name\n"
         "  --allow DIR         let the model name files below DIR too, besides its folder\n"
         "  --time-limit S      give up reading the model after S seconds (default 120)\n"
         "  --memory-limit MB   give up reading the model beyond MB megabytes (default 256,\n"
         "                      and 128 for each megabyte of the file, up to 4096)\n"
         "  --version           the version of ascconv\n"
         "  -h, --help          this text\n"
         "  --                  the arguments that follow are files, even if they begin with -\n"
         "\n"
         "OUT is written beside it with no name and put under its name at the end; '-' writes\n"
         "the .asc to standard output, and as MODEL reads it from standard input, an .asc\n"
         "there told by its Tri-mesh lines (not with -o, which has no name for it). An .asc is\n"
         "read as the programs read it, every object of it as one mesh.\n"
         "\n"
         "Exit codes: 0 done, 1 a file that cannot be read, converted or written, 2 a command\n"
         "line that is not understood.\n";
}
