// ascconv as a process: a bumpy sphere of 1 000 000 triangles, as a binary STL, converted to
// polivista's capacity, from start to exit. Target: at most 3 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/process.h"
#include "tests/support/bumpy_sphere.h"

namespace {

constexpr const char* Name = "ascconv/1000000 triangles to polivista";
constexpr double TargetSeconds = 3.0;

// Runs ascconv once; true when it converted the model.
bool Convert(const std::string& model, const std::string& out) {
  std::string program = ASCCONV_PATH, in = model, to = out;
  char* argv[] = {program.data(), in.data(), to.data(), nullptr};
  return RunToExit(argv) == 0;
}

void Conversion(benchmark::State& state) {
  char dir[] = "/tmp/bench-ascconv-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("cannot make a directory for the model");
    return;
  }
  const std::string model = std::string(dir) + "/bumpy.stl", out = std::string(dir) + "/out.asc";
  if (!WriteBumpySphereStl(model, 501, 1000)) {
    state.SkipWithError("cannot write the model");
  } else {
    for (auto _ : state) {
      if (!Convert(model, out)) {
        state.SkipWithError("ascconv did not convert the model");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
  }
  std::filesystem::remove_all(dir);
}

// The console's table, and at the end the median against the target.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!run.error_occurred && (median || single)) {
        seconds_ = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (seconds_ > 0) {
      std::printf("\n%s: %.2f s, target <= %.0f s: %s\n", Name, seconds_, TargetSeconds,
                  seconds_ <= TargetSeconds ? "met" : "MISSED");
    }
  }

 private:
  double seconds_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A conversion takes seconds: one a repetition.
  benchmark::RegisterBenchmark(Name, Conversion)
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
