// Loading as the program body does it (LoadScene: LoadAsc, then centring, fitting and the half
// turn), in bytes of the file per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/benchmarks.h"
#include "bench/scene.h"

namespace {

void Load(benchmark::State& state, const char* fileName) {
  PrepareScene(CapacityTorus);
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(fileName));
  for (auto _ : state) LoadScene(fileName);
  state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

void RegisterLoadBenchmarks() {
  benchmark::RegisterBenchmark("load/toro.asc", Load, CapacityTorus);
  benchmark::RegisterBenchmark("load/demasiados-vertices.asc", Load, BeyondTheCapacities);
  std::error_code error;
  if (std::filesystem::is_regular_file(LargestCorpusFile, error)) {
    benchmark::RegisterBenchmark("load/nether-construction.asc", Load, LargestCorpusFile);
  }
}
