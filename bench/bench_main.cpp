// The benchmarks of one edition. Every figure after the floor also carries its multiple of the
// floor measured in the same run (counter x_floor; for the whole program, per frame). The
// console shows the run's context and a short table of the figures against their targets;
// --benchmark_format=json gives the library's JSON, with the same counters, instead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "mesh/edition.h"

namespace {

struct Target {
  const char* name;
  double maxFloors;  // at most this multiple of the floor, or 0
  double minMBps;    // at least this many MB per second, or 0
  double maxFileMB;  // a file written of at most this many MB, or 0
};

constexpr Target Targets[] = {
    {"frame/shaded", 10, 0, 0},   {"frame/wireframe", 6, 0, 0},
    {"load/toro.asc", 0, 100, 0}, {"load/nether-construction.asc", 0, 100, 0},
    {RecordingName, 0, 0, 3},
};

// The frames of a run of the whole program, 0 for the other figures.
int FramesOf(const std::string& name) {
  if (name.starts_with(ProgramName1000)) return ProgramFrames;
  if (name.starts_with(RecordingName)) return RecordingFrames;
  return 0;
}

// A figure measured in real time bears the suffix "/real_time".
const Target* TargetOf(const std::string& name) {
  for (const Target& target : Targets) {
    if (name == target.name || name == std::string(target.name) + "/real_time") return &target;
  }
  return nullptr;
}

struct Row {
  std::string name;
  double seconds;     // real time per iteration
  double floors;      // multiple of the floor, 0 when there is none
  double mbps;        // MB per second, 0 when not a rate
  double fileMB;      // the size of the file it wrote, 0 when none
  std::string error;  // why the benchmark did not run, or empty
};

// Adds the floor multiples to the runs and hands them to the chosen display reporter, or keeps
// them for the closing table.
class FloorReporter : public benchmark::BenchmarkReporter {
 public:
  FloorReporter(benchmark::BenchmarkReporter& display, bool table)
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
          rows_.push_back(Row{name, 0, 0, 0, 0, run.error_message});
        }
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (name == FloorName) floor_ = seconds;
      Row row{name, seconds, 0, 0, 0, {}};
      if (floor_ > 0 && name != FloorName) {
        const int frames = FramesOf(name);
        row.floors = (frames > 0 ? seconds / frames : seconds) / floor_;
        run.counters[frames > 0 ? "frame_x_floor" : "x_floor"] = row.floors;
      }
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) row.mbps = bytes->second.value / 1e6;
      const auto file = run.counters.find("file_MB");
      if (file != run.counters.end()) row.fileMB = file->second.value;
      rows_.push_back(row);
    }
    if (!table_) display_.ReportRuns(annotated);
  }

  void Finalize() override {
    display_.Finalize();
    if (table_) PrintTable();
  }

 private:
  void PrintTable() const {
    std::printf("\n%s (%s edition), floor %.2f us\n", ProgramName,
                SortedEdition ? "sorted" : "unsorted", floor_ * 1e6);
    std::printf("%-40s %12s %9s %10s  %s\n", "figure", "time", "x floor", "MB/s", "target");
    for (const Row& row : rows_) {
      if (!row.error.empty()) {
        std::printf("%-40s error: %s\n", row.name.c_str(), row.error.c_str());
        continue;
      }
      const bool program = FramesOf(row.name) > 0;
      std::printf("%-40s %9.2f %s", row.name.c_str(), row.seconds * (program ? 1e3 : 1e6),
                  program ? "ms" : "us");
      if (row.floors > 0) {
        std::printf(" %9.2f", row.floors);
      } else {
        std::printf(" %9s", "");
      }
      if (row.mbps > 0) {
        std::printf(" %10.1f", row.mbps);
      } else {
        std::printf(" %10s", "");
      }
      PrintTarget(row);
      std::printf("\n");
    }
  }

  static void PrintTarget(const Row& row) {
    if (FramesOf(row.name) > 0) std::printf("  (x floor per frame)");
    const Target* target = TargetOf(row.name);
    if (target == nullptr) return;
    if (target->maxFileMB > 0) {
      std::printf("  file %.2f MB <= %.0f MB: %s", row.fileMB, target->maxFileMB,
                  row.fileMB > 0 && row.fileMB <= target->maxFileMB ? "met" : "MISSED");
    } else if (target->maxFloors > 0) {
      std::printf("  <= %.0f x floor: %s", target->maxFloors,
                  row.floors > 0 && row.floors <= target->maxFloors ? "met" : "MISSED");
    } else {
      std::printf("  >= %.0f MB/s: %s", target->minMBps,
                  row.mbps >= target->minMBps ? "met" : "MISSED");
    }
  }

  benchmark::BenchmarkReporter& display_;
  bool table_;
  double floor_ = 0;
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
  RegisterFrameBenchmarks();
  RegisterLoadBenchmarks();
  RegisterProgramBenchmark();

  benchmark::ConsoleReporter console(isatty(STDOUT_FILENO)
                                         ? benchmark::ConsoleReporter::OO_ColorTabular
                                         : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::JSONReporter jsonReporter;
  FloorReporter reporter(json ? static_cast<benchmark::BenchmarkReporter&>(jsonReporter) : console,
                         !json);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
