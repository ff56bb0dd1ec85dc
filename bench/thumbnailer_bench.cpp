// The thumbnailer as the file manager runs it, a process from start to exit: the capacity torus
// drawn shaded and written as a PNG of each size the thumbnail convention names. The target is
// under 0.1 s a picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/process.h"

namespace {

// Runs the thumbnailer once; its exit code, or -1 when it could not be run or did not exit.
int RunOnce(const std::string& size, const std::string& output) {
  char program[] = THUMBNAILER_PATH;
  char option[] = "-s";
  char model[] = MODELS_DIR "/toro.asc";
  std::string sizeArgument = size;
  std::string outputArgument = output;
  char* argv[] = {program, option, sizeArgument.data(), model, outputArgument.data(), nullptr};
  return RunToExit(argv);
}

void Thumbnail(benchmark::State& state) {
  const std::string size = std::to_string(state.range(0));
  char directory[] = "/tmp/bench-thumbnail-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string output = std::string(directory) + "/toro.png";
  for (auto _ : state) {
    if (RunOnce(size, output) != 0) {
      state.SkipWithError("the thumbnailer failed");
      break;
    }
  }
  std::remove(output.c_str());
  rmdir(directory);
}

}  // namespace

BENCHMARK(Thumbnail)
    ->Name("thumbnailer/toro.asc, process")
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
