// The whole program as a process, headless, from start to exit: the start key, S, then filler
// keys, one a frame; the end of the input gives Esc after the last of the frames.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/benchmarks.h"
#include "bench/process.h"
#include "bench/scene.h"

namespace {

// "x" starts the demo, "s" is read after the first frame, each filler after one more frame.
std::string FrameKeys(int frames) {
  std::string keys = "xs";
  keys.append(frames - 2, 'x');
  return keys;
}

// A file holding the keys, removed once it is open: it serves as standard input of every run.
int KeysFile(int frames) {
  char path[] = "/tmp/bench-keys-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  unlink(path);
  const std::string keys = FrameKeys(frames);
  if (write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Runs the program once on the keys; its exit code, or -1 when it could not be run or did not
// exit.
int RunOnce(int keys) {
  lseek(keys, 0, SEEK_SET);
  char program[] = PROGRAM_PATH;
  char model[] = MODELS_DIR "/toro.asc";
  char* argv[] = {program, model, nullptr};
  return RunToExit(argv, keys);
}

// Runs the program `frames` frames each iteration, with PC_CAPTURE set to `capture` or unset.
void RunFrames(benchmark::State& state, int frames, const char* capture) {
  setenv("PC_VIDEO", "headless", 1);
  if (capture != nullptr) {
    setenv("PC_CAPTURE", capture, 1);
  } else {
    unsetenv("PC_CAPTURE");
  }
  const int keys = KeysFile(frames);
  if (keys < 0) {
    state.SkipWithError("cannot write the keys file");
    return;
  }
  for (auto _ : state) {
    if (RunOnce(keys) != 0) {
      state.SkipWithError(PROGRAM_PATH " did not run to a normal end");
      break;
    }
  }
  close(keys);
  unsetenv("PC_CAPTURE");
}

void Program(benchmark::State& state) {
  RunFrames(state, ProgramFrames, nullptr);
}

// The shaded torus for 10 seconds of the machine's clock (701 frames of 359200 dots and the
// last retrace's 1600, 10.002 s) recorded as a GIF; the counter is the file's size.
void Recording(benchmark::State& state) {
  char dir[] = "/tmp/bench-gif-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("cannot make a directory for the recording");
    return;
  }
  const std::string gif = std::string(dir) + "/toro.gif";
  RunFrames(state, RecordingFrames, gif.c_str());
  struct stat file {};
  if (stat(gif.c_str(), &file) == 0) state.counters["file_MB"] = file.st_size / 1e6;
  unlink(gif.c_str());
  rmdir(dir);
}

}  // namespace

void RegisterProgramBenchmark() {
  benchmark::RegisterBenchmark(ProgramName1000, Program)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(RecordingName, Recording)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}
