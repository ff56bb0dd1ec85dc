// ascconv: converts a 3D model into a 3D Studio ASCII mesh (.asc) that polivista and dudidaz
// show, fitted to the chosen program's capacity, and an .asc into today's formats.
//
// The input is read in a child process (assimp may crash or hang on a malformed file; the .asc
// loader ends its program on a read error), then welded, wound outward, turned Z-up and, for an
// .asc output, simplified to the capacity. Every failure is one line on standard error naming
// the file and the cause; the exit code is 0 when done, 1 for a file that cannot be read,
// converted or written, 2 for a command line that is not understood.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "mesh/asc_writer.h"
#include "pc/host/publish.h"
#include "pc/host/standard_streams.h"
#include "pc/host/write_all.h"
#include "tools/asc_input.h"
#include "tools/failure.h"
#include "tools/input_check.h"
#include "tools/isolation.h"
#include "tools/model_codec.h"
#include "tools/options.h"
#include "tools/output.h"
#include "tools/progress.h"
#include "tools/sandbox.h"
#include "tools/scene_export.h"
#include "tools/scene_import.h"
#include "tools/simplify.h"
#include "tools/up_axis.h"
#include "tools/weld.h"
#include "tools/winding.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t MaxNameLength = 64;

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Counts(const Model& model) {
  return Plural(model.parts.size(), "object", "objects") + ", " +
         Plural(model.VertexCount(), "vertex", "vertices") + ", " +
         Plural(model.FaceCount(), "face", "faces");
}

// Up to four significant digits, as 0.0123 or 120.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// What is said: failures always; the line of each conversion and warnings but with -q; what a
// conversion read and how it fitted it for a single conversion, or with -v.
Verbosity verbosity = Verbosity::Normal;
bool oneOfMany = false;

void Say(const std::string& line) {
  std::fprintf(stderr, "ascconv: %s\n", line.c_str());
}

void Report(const std::string& line) {
  if (verbosity != Verbosity::Quiet) Say(line);
}

void Warn(const std::string& line) {
  Report(line);
}

void Tell(const std::string& line) {
  if (verbosity == Verbosity::Verbose || (verbosity == Verbosity::Normal && !oneOfMany)) Say(line);
}

// The names, in one list: "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// The model given as "-", read whole before the reading's child starts.
std::string standardInput;

// The memory the reading may take: --memory-limit, or by the file's size, so that a small file
// that unpacks or claims to hold far more (a decompression bomb) stops within a few hundred
// megabytes while a large model has the room it needs.
long MemoryFor(const Options& options) {
  if (options.memoryLimitMegabytes > 0) return options.memoryLimitMegabytes;
  constexpr long Base = 256, PerMegabyte = 128, Most = 4096;
  std::error_code error;
  const auto bytes =
      options.input == "-" ? standardInput.size() : fs::file_size(options.input, error);
  if (error) return Most;
  const auto megabytes = static_cast<long>((bytes + (1 << 20) - 1) >> 20);
  return std::min(Most, Base + PerMegabyte * megabytes);
}

// The child's end, as the cause of a failed reading.
[[noreturn]] void ReportReading(const ChildOutcome& outcome, const Options& options) {
  const std::string& path = options.input;
  switch (outcome.kind) {
    case ChildOutcome::Kind::Refused:
      throw Failure(ExitBadInput, "", outcome.bytes);
    case ChildOutcome::Kind::OutOfMemory:
      throw BadFile(path,
                    "reading it needs more than " + std::to_string(MemoryFor(options)) +
                        " MB of memory" +
                        (options.memoryLimitMegabytes > 0 ? std::string()
                                                          : ", the limit for a file of its size") +
                        " (see --memory-limit)");
    case ChildOutcome::Kind::TimedOut:
      throw BadFile(path, "reading it took longer than " + Number(options.timeLimitSeconds) +
                              " s (see --time-limit)");
    case ChildOutcome::Kind::Crashed:
      throw BadFile(path, std::string(options.inputIsAsc ? "the loader" : "assimp") +
                              " crashed reading it (" + strsignal(outcome.code) + ")");
    case ChildOutcome::Kind::Exited:
      if (options.inputIsAsc) {
        throw BadFile(path, "cannot be read (DOS error " + std::to_string(outcome.code) + ")");
      }
      throw BadFile(path, "the reading ended with exit code " + std::to_string(outcome.code));
    case ChildOutcome::Kind::Stopped:
      throw BadFile(path, "the reading was stopped: it tried " + SystemCallName(outcome.code) +
                              ", which its sandbox does not allow");
    case ChildOutcome::Kind::Unsandboxed:
      throw BadFile(path, "not read: the kernel refused the reading's sandbox");
    case ChildOutcome::Kind::Done:
      break;
  }
  throw BadFile(path, "the reading sent back an incomplete model");
}

// The folder of the model, its symbolic links resolved: the one the reading may read.
std::string ModelFolder(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? std::string() : resolved.parent_path().string();
}

// Standard input, read whole, becomes an unnamed file in memory holding the same bytes, from its
// start: the loader, which reads a file by its name, reads it as /dev/stdin.
void StandardInputFromMemory() {
  const int file = memfd_create("standard input", 0);
  if (file < 0 || !PcWriteAll(file, standardInput.data(), standardInput.size()) ||
      dup2(file, STDIN_FILENO) < 0) {
    throw BadFile("-", std::string("cannot be kept for reading: ") + std::strerror(errno));
  }
  close(file);
}

Model ReadModel(const Options& options, Progress& progress) {
  progress.Stage("reading");
  const std::string& path = options.input;
  const bool fromStandardInput = path == "-";
  if (fromStandardInput && options.inputIsAsc) StandardInputFromMemory();
  const auto work = [&] {
    if (fromStandardInput && options.inputIsAsc) return EncodeModel(ReadAsc("/dev/stdin", path));
    if (fromStandardInput) return EncodeModel(ImportBytes(standardInput, path, options.allowed));
    return EncodeModel(options.inputIsAsc ? ReadAsc(path) : ImportScene(path, options.allowed));
  };
  std::vector<std::string> folders;
  if (const std::string folder = fromStandardInput ? "" : ModelFolder(path); !folder.empty()) {
    folders = {folder};
  }
  if (!folders.empty() || fromStandardInput) {
    folders.insert(folders.end(), options.allowed.begin(), options.allowed.end());
  }
  const ChildOutcome outcome = RunIsolated(
      work, {options.timeLimitSeconds, MemoryFor(options), folders}, [&] { progress.Tick(); });
  progress.KeepTicking();
  if (!outcome.sandboxed) {
    progress.Clear();
    Warn("the reading ran without a sandbox: this kernel has no seccomp filters");
  }
  Model model;
  if (outcome.kind != ChildOutcome::Kind::Done || !DecodeModel(outcome.bytes, model)) {
    ReportReading(outcome, options);
  }
  progress.Clear();
  for (const std::string& note : model.facts.notes) Warn(path + ": " + note);
  return model;
}

// Warns where assimp's single precision holds the model's coordinates only to steps coarser than
// a ten-thousandth of its size: a small model far from the origin, in a format not read in
// double.
void WarnOfSinglePrecision(const Model& model, const std::string& path) {
  if (model.facts.exact) return;
  const Box box = BoxAround(model.parts);
  const double largest = box.LargestMagnitude();
  const double size = box.LargestSide();
  const auto far = static_cast<float>(largest);
  const double step = static_cast<double>(std::nextafter(far, HUGE_VALF)) - far;
  if (!(step > size * 1e-4)) return;
  Warn(path + ": assimp reads coordinates in single precision, which " + Number(largest) +
       " from the origin holds only to steps of " + Number(step) + ": the detail of this " +
       Number(size) + "-unit model is lost (moved near the origin in its file, it keeps it)");
}

// Winds every part outward; returns what the reading and this did, to be said, and sets
// `unsure` to the faces of pieces that cannot run one way round. Throws Failure when the
// reading found no triangle.
std::string Clean(Model& model, const std::string& path, size_t& unsure) {
  const uint64_t read = model.facts.readVertices;
  const uint64_t points = model.facts.droppedPoints, lines = model.facts.droppedLines;
  if (model.parts.empty()) {
    throw BadFile(path, points + lines > 0 ? "holds no triangles, only points and lines"
                                           : "holds no triangles");
  }
  WarnOfSinglePrecision(model, path);
  const Winding winding = WindOutward(model.parts);
  unsure = winding.unsure;
  std::string line = path + ": " + Counts(model);
  if (read != model.VertexCount()) line += " (welded from " + std::to_string(read) + ")";
  if (winding.turned > 0)
    line += ", " + Plural(winding.turned, "face", "faces") + " turned outward";
  std::vector<std::string> dropped;
  if (points > 0) dropped.push_back(Plural(points, "point", "points"));
  if (lines > 0) dropped.push_back(Plural(lines, "line", "lines"));
  if (!dropped.empty())
    Warn(path + ": " + Listed(dropped) + " dropped: the programs show faces only");
  return line;
}

void FitToCapacity(Model& model, const Options& options, Progress& progress) {
  const size_t vertices = model.VertexCount(), faces = model.FaceCount();
  if (vertices <= static_cast<size_t>(options.maxVertices) &&
      faces <= static_cast<size_t>(options.maxFaces)) {
    return;
  }
  progress.Stage("simplifying");
  if (options.inputIsAsc) {
    for (MeshPart& part : model.parts) Weld(part);
  }
  const Fit fit = FitCapacity(model.parts, options.maxVertices, options.maxFaces, options.join);
  if (model.parts.empty()) throw BadFile(options.input, "cannot be simplified to the capacity");
  progress.Clear();
  // Simplifying keeps the faces' way round, but may close a piece that then is inside out.
  const Winding again = WindOutward(model.parts, true);
  std::string line = std::string("simplified for ") + options.program + " from " +
                     std::to_string(faces) + " to " + std::to_string(model.FaceCount()) +
                     " faces and from " + std::to_string(vertices) + " to " +
                     std::to_string(model.VertexCount()) + " vertices, keeping " +
                     Number(fit.kept) + " of its look from all round";
  const std::string error = "relative error " + Number(fit.error);
  if (fit.keptParts > 0) {
    line += " (the " + Plural(fit.keptParts, "object", "objects") +
            " showing the most per face kept, " + error + ")";
  } else {
    line += fit.grouped ? " (as boxes around groups of its objects)" : " (" + error + ")";
  }
  if (fit.clustered) line += " (coarsely, where the shape could not be kept)";
  if (again.turned > 0) line += ", " + Plural(again.turned, "face", "faces") + " turned outward";
  if (fit.keptParts > 0 && fit.joinedParts > 0) {
    line += "; the other " + Plural(fit.joinedParts, "object", "objects") +
            " as boxes around groups of them";
  } else if (fit.joinedParts > 0) {
    line += "; " + Plural(fit.joinedParts, "object", "objects") + " joined into one";
  }
  if (fit.hiddenFaces > 0) {
    line += "; " + Plural(fit.hiddenFaces, "face", "faces") + " hidden from every side left out";
  }
  Tell(line);
  if (!fit.droppedParts.empty()) {
    Warn(options.input + ": " + Plural(fit.droppedParts.size(), "object", "objects") +
         " too small to keep a face dropped: " + Listed(fit.droppedParts));
  }
  if (!fit.hiddenParts.empty()) {
    Warn(options.input + ": " + Plural(fit.hiddenParts.size(), "object hidden", "objects hidden") +
         " from every side left out: " + Listed(fit.hiddenParts));
  }
}

// Draws the faces seen from behind from both sides, as far as the capacity allows; says so, and
// where it cannot, how many of the `unsure` faces that could not be wound one way round there
// are.
void ShowFromBehind(Model& model, const Options& options, size_t unsure) {
  const BothSides both = ShowBothSides(model.parts, static_cast<size_t>(options.maxFaces));
  if (both.added > 0) {
    Tell(options.input + ": " + Plural(both.added, "face", "faces") +
         " seen from behind drawn from both sides");
  }
  if (both.oneSided > 0) {
    std::string line = options.input + ": " + Plural(both.oneSided, "face", "faces") +
                       " seen from behind drawn from one side only: " + options.program + "'s " +
                       std::to_string(options.maxFaces) + " faces are used up";
    if (unsure > 0) {
      line += " (" + Plural(unsure, "face is", "faces are") +
              " in pieces that cannot run one way round: an edge of more than two faces, or a "
              "twist)";
    }
    Warn(line);
  }
}

// A name the .asc can hold: printable ASCII without quotes, at most 64 characters. A part
// without a name is named after the input file and its number.
std::string BlockName(const std::string& name, size_t number, const std::string& input) {
  const std::string given =
      name.empty() ? std::filesystem::path(input).stem().string() + "-" + std::to_string(number + 1)
                   : name;
  std::string clean;
  for (const char c : given) {
    if (clean.size() == MaxNameLength) break;
    clean += c >= ' ' && c <= '~' && c != '"' ? c : '_';
  }
  return clean;
}

// Decimals enough for six significant digits of the largest coordinate and of the model's
// size, and never fewer than six: a model a millionth of a unit across keeps its shape, near the
// origin or far from it.
int DecimalsFor(const Model& model) {
  const Box box = BoxAround(model.parts);
  const double largest = box.LargestMagnitude();
  const double size = box.LargestSide();
  int digits = 6;
  for (const double scale : {largest, size}) {
    if (scale > 0) digits = std::max(digits, 6 - static_cast<int>(std::ceil(std::log10(scale))));
  }
  return std::min(digits, 60);
}

// The model's blocks, their coordinates in decimals, or exactly where `exact` says.
std::vector<AscBlock> BlocksOf(const Model& model, const std::string& input, bool exact) {
  const int decimals = DecimalsFor(model);
  std::vector<AscBlock> blocks;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const MeshPart& part = model.parts[i];
    AscBlock block{BlockName(part.name, i, input), {}, {}, decimals, exact};
    for (const Position& p : part.vertices) block.vertices.push_back({p.x, p.y, p.z});
    for (size_t f = 0; f < part.FaceCount(); ++f) {
      block.faces.push_back({static_cast<int32_t>(part.indices[f * 3]),
                             static_cast<int32_t>(part.indices[f * 3 + 1]),
                             static_cast<int32_t>(part.indices[f * 3 + 2])});
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The .asc text: coordinates in decimals, or exactly (with exponents where shorter) where
// decimals would join two vertices or make a line longer than the loader reads.
std::string AscOf(const Model& model, const std::string& input) {
  std::vector<AscBlock> blocks = BlocksOf(model, input, false);
  const bool fit = std::all_of(blocks.begin(), blocks.end(), [](const AscBlock& block) {
    return AscLongestLine(block) <= AscMaxLineLength && AscKeepsVerticesApart(block);
  });
  if (!fit) blocks = BlocksOf(model, input, true);
  return AscText(blocks);
}

// The .bin beside a .gltf output; empty for any other.
std::string BufferPath(const Options& options) {
  if (options.outputFormat != Format::Gltf) return {};
  return (fs::path(options.output).parent_path() / BufferName(options.output)).string();
}

// A .gltf's .bin replaces no file that the user did not name: only the .bin of the .gltf it
// replaces, or any with --force.
void CheckBuffer(const Options& options) {
  if (options.outputFormat != Format::Gltf || options.force) return;
  const fs::path bin = BufferPath(options);
  struct stat status;
  if (lstat(bin.c_str(), &status) != 0) return;
  if (NamesAsBuffer(options.output, bin.filename().string())) return;
  throw BadFile(bin.string(), "would be replaced by the buffer of " + options.output +
                                  ", and is not its own: not written (--force replaces it)");
}

// Every coordinate times --scale; throws Failure where one is then beyond a double.
void Scale(Model& model, const Options& options) {
  const double s = options.scale;
  for (MeshPart& part : model.parts) {
    for (Position& p : part.vertices) {
      p = {p.x * s, p.y * s, p.z * s};
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw BadFile(
            options.input,
            "times " + Number(s) + " has coordinates beyond what a double holds (see --scale)");
      }
    }
  }
}

// Reads the model given as "-" whole.
void ReadStandardInput() {
  standardInput.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw BadFile("-", std::string("cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    standardInput.append(chunk, static_cast<size_t>(got));
  }
  if (standardInput.empty()) throw BadFile("-", "is empty");
}

// Standard input read whole, an .asc where its bytes say so; throws Failure where that cannot
// be converted into the output's format.
Options WithStandardInput(const Options& given) {
  ReadStandardInput();
  Options options = given;
  options.inputIsAsc = LooksLikeAsc(standardInput);
  if (!options.inputIsAsc && options.outputFormat != Format::Asc) {
    throw BadFile("-",
                  "holds no .asc (no Tri-mesh line), and only an .asc is converted into "
                  "other formats than .asc");
  }
  return options;
}

void Convert(const Options& given) {
  const Options options = given.input == "-" ? WithStandardInput(given) : given;
  if (options.input != "-") CheckInput(options.input);
  CheckBuffer(options);
  const bool toStandardOutput = options.output == "-";
  std::optional<OutputFiles> place;
  if (!toStandardOutput) place.emplace(options.output, BufferPath(options));
  Progress progress(options.input, options.place);
  Model model = ReadModel(options, progress);
  progress.Stage("cleaning");
  if (options.inputIsAsc && model.parts.empty()) {
    throw BadFile(options.input, "holds no triangles");
  }
  size_t unsure = 0;
  const std::string read = options.inputIsAsc ? options.input + ": " + Counts(model)
                                              : Clean(model, options.input, unsure);
  progress.Clear();
  Tell(read);
  // Named as the .asc will name them, so that the lines name what is dropped as it is written.
  for (size_t i = 0; i < model.parts.size(); ++i) {
    model.parts[i].name = BlockName(model.parts[i].name, i, options.input);
  }
  TurnUpToZ(model, GuessUp(model.facts, options.up));
  if (options.scale != 1) Scale(model, options);
  if (options.outputFormat == Format::Asc) {
    FitToCapacity(model, options, progress);
    if (!options.inputIsAsc && !options.oneSided) ShowFromBehind(model, options, unsure);
    progress.Stage("writing");
    const std::string text = AscOf(model, options.input);
    if (toStandardOutput) {
      progress.Clear();
      WriteStandardOutput(text);
      return;
    }
    place->Publish({text, {}});
  } else {
    progress.Stage("writing");
    place->Publish(ExportScene(model, options.outputFormat, options.output));
  }
  progress.Clear();
  Report("wrote " + options.output + ": " + Counts(model));
}

// Every conversion of -o DIRECTORY in turn, each said in one line: what it wrote, or why not.
int ConvertEach(const Options& options) {
  oneOfMany = true;
  int exitCode = ExitDone;
  for (const Options& one : Conversions(options)) {
    try {
      if (!one.refusal.empty()) throw BadFile(one.input, one.refusal);
      Convert(one);
    } catch (const Failure& failure) {
      Say(failure.what());
      exitCode = ExitBadInput;
    }
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  PcKeepStandardStreamsOpen();
  // A reader that goes away, or a file grown to the size limit, makes a write fail, reported,
  // instead of ending the program; an ending signal takes away what is half written.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  HostPublishRemovePendingOnSignals();
  try {
    const Options options = ParseOptions(argc, argv);
    verbosity = options.verbosity;
    if (options.help) {
      std::fputs(UsageText(), stdout);
      return ExitDone;
    }
    if (options.version) {
      std::puts("ascconv " ASCCONV_VERSION);
      return ExitDone;
    }
    if (options.inputs.empty()) {
      Convert(options);
      return ExitDone;
    }
    return ConvertEach(options);
  } catch (const Failure& failure) {
    Say(failure.what());
    return failure.exitCode;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "ascconv: out of memory\n");
    return ExitBadInput;
  }
}
