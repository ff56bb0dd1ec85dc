// The benchmarks of one edition. Every figure after the floor also carries its multiple of the
// floor measured in the same run (counter x_floor; for the whole program, per frame), and the
// frames and the program their multiple of the peer's frame (x_peer). The console shows the
// run's context and a short table of the figures against their targets;
// --benchmark_format=json gives the library's JSON, with the same counters, instead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "shell/edition.h"

namespace {

// What a target bounds: the time of one frame, the multiple of the peer's frame, the rate, or
// the size of the file a run wrote.
enum class Bound { MaxMicros, MaxPeers, MinMBps, MaxFileMB };

struct Target {
  const char* name;
  Bound bound;
  double limit;
};

constexpr Target Targets[] = {
    {"frame/shaded", Bound::MaxMicros, 60},
    {ProgramName1000, Bound::MaxPeers, 0.2},
    {MachineName, Bound::MaxMicros, 5},
    {"load/toro.asc", Bound::MinMBps, 100},
    {"load/demasiados-vertices.asc", Bound::MinMBps, 100},
    {"load/nether-construction.asc", Bound::MinMBps, 100},
    {RecordingName, Bound::MaxFileMB, 3},
};

const Target* TargetOf(const std::string& name) {
  for (const Target& target : Targets) {
    if (name.starts_with(target.name)) return &target;
  }
  return nullptr;
}

// A run of the whole program is timed over all its frames, and its figures are per frame: its
// number of frames, 0 for the other figures.
int FramesOf(const std::string& name) {
  if (name.starts_with(ProgramName1000)) return ProgramFrames;
  if (name.starts_with(RecordingName)) return RecordingFrames;
  return 0;
}

bool IsProgram(const std::string& name) {
  return FramesOf(name) > 0;
}

// Ours that do the peer's job: the shaded frame and the whole program, which shows such frames.
bool DoesPeersJob(const std::string& name) {
  return name == "frame/shaded" || name.starts_with(ProgramName1000);
}

struct Row {
  std::string name;
  double seconds;     // real time per iteration
  double frame;       // seconds per frame
  double floors;      // multiple of the floor, 0 when there is none
  double peers;       // multiple of the peer's frame, 0 when there is none
  double mbps;        // MB per second, 0 when not a rate
  double fileMB;      // the size of the file it wrote, 0 when none
  std::string error;  // why the benchmark did not run, or empty
};

// Adds the multiples of the floor and of the peer to the runs and hands them to the chosen
// display reporter, or keeps them for the closing table.
class MultipleReporter : public benchmark::BenchmarkReporter {
 public:
  MultipleReporter(benchmark::BenchmarkReporter& display, bool table)
      : display_(display), table_(table) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> annotated = runs;
    for (Run& run : annotated) {
      // With repetitions, the median stands for the benchmark; the other aggregates and the
      // single repetitions are only passed on.
      const std::string name = run.run_name.str();
      if (run.error_occurred) {
        if (rows_.empty() || rows_.back().name != name) {
          rows_.push_back(Row{name, 0, 0, 0, 0, 0, 0, run.error_message});
        }
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const bool program = IsProgram(name);
      Row row{name, seconds, program ? seconds / FramesOf(name) : seconds, 0, 0, 0, 0, {}};
      if (name == FloorName) floor_ = seconds;
      if (name == PeerName) {
        peer_ = seconds;
        renderer_ = run.report_label;
      }
      if (floor_ > 0 && name != FloorName) {
        row.floors = row.frame / floor_;
        run.counters[program ? "frame_x_floor" : "x_floor"] = row.floors;
      }
      if (peer_ > 0 && DoesPeersJob(name)) {
        row.peers = row.frame / peer_;
        run.counters[program ? "frame_x_peer" : "x_peer"] = row.peers;
      }
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) row.mbps = bytes->second.value / 1e6;
      const auto file = run.counters.find("file_MB");
      if (file != run.counters.end()) row.fileMB = file->second.value;
      rows_.push_back(row);
    }
    if (!table_) display_.ReportRuns(annotated);
  }

  // Whether some benchmark could not run; its reason is in the table or the JSON.
  bool AnyError() const {
    for (const Row& row : rows_) {
      if (!row.error.empty()) return true;
    }
    return false;
  }

  void Finalize() override {
    display_.Finalize();
    if (table_) PrintTable();
  }

 private:
  void PrintTable() const {
    std::printf("\n%s (%s edition), floor %.2f us, peer %.2f us (%s, one thread)\n", ProgramName,
                SortedEdition ? "sorted" : "unsorted", floor_ * 1e6, peer_ * 1e6,
                renderer_.c_str());
    std::printf("%-40s %12s %9s %9s %10s  %s\n", "figure", "time", "x floor", "x peer", "MB/s",
                "target");
    for (const Row& row : rows_) {
      if (!row.error.empty()) {
        std::printf("%-40s error: %s\n", row.name.c_str(), row.error.c_str());
        continue;
      }
      const bool program = IsProgram(row.name);
      std::printf("%-40s %9.2f %s", row.name.c_str(), row.seconds * (program ? 1e3 : 1e6),
                  program ? "ms" : "us");
      PrintFigure(row.floors, 9, 2);
      PrintFigure(row.peers, 9, 2);
      PrintFigure(row.mbps, 10, 1);
      PrintTarget(row);
      std::printf("\n");
    }
  }

  // A figure in its column, or blanks when there is none.
  static void PrintFigure(double value, int width, int decimals) {
    if (value > 0) {
      std::printf(" %*.*f", width, decimals, value);
    } else {
      std::printf(" %*s", width, "");
    }
  }

  static void PrintTarget(const Row& row) {
    if (IsProgram(row.name)) std::printf("  (multiples per frame)");
    const Target* target = TargetOf(row.name);
    if (target == nullptr) return;
    switch (target->bound) {
      case Bound::MaxMicros:
        std::printf("  <= %.0f us: %s", target->limit, Verdict(row.frame * 1e6 <= target->limit));
        break;
      case Bound::MaxPeers:
        std::printf("  <= %.1f x peer: %s", target->limit,
                    Verdict(row.peers > 0 && row.peers <= target->limit));
        break;
      case Bound::MinMBps:
        std::printf("  >= %.0f MB/s: %s", target->limit, Verdict(row.mbps >= target->limit));
        break;
      case Bound::MaxFileMB:
        std::printf("  file %.2f MB <= %.0f MB: %s", row.fileMB, target->limit,
                    Verdict(row.fileMB > 0 && row.fileMB <= target->limit));
        break;
    }
  }

  static const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

  benchmark::BenchmarkReporter& display_;
  bool table_;
  double floor_ = 0;
  double peer_ = 0;
  std::string renderer_;
  std::vector<Row> rows_;
};

bool AskedForJson(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--benchmark_format=json") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = AskedForJson(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterFloorBenchmark();
  RegisterPeerBenchmark();
  RegisterFrameBenchmarks();
  RegisterLoadBenchmarks();
  RegisterProgramBenchmark();
  RegisterMachineBenchmark();

  benchmark::ConsoleReporter console(isatty(STDOUT_FILENO)
                                         ? benchmark::ConsoleReporter::OO_ColorTabular
                                         : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::JSONReporter jsonReporter;
  MultipleReporter reporter(
      json ? static_cast<benchmark::BenchmarkReporter&>(jsonReporter) : console, !json);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyError() ? 1 : 0;
}
