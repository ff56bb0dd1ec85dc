// The programs on a file system without unnamed files, where a file waits under a hidden name
// until it is whole: a signal that ends them at any moment removes it, for a conversion's output
// and for the captures alike. (SIGKILL leaves it: publish_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bumpy_sphere.h"
#include "tests/support/gif_image.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/file_systems.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  const char* what;
  std::string program;
  std::vector<std::string> args;  // OUT stands for the output's path
  std::string capture;            // PC_CAPTURE, with OUT for the output's path; empty for none
  std::string keys;
  int signal;
};

std::string WithOutput(const std::string& text, const std::string& out) {
  const size_t at = text.find("OUT");
  return at == std::string::npos ? text : text.substr(0, at) + out + text.substr(at + 3);
}

// `run` under the file system without unnamed files, ended by its signal `after` its start
// (should it not have ended by itself before), or left to its end.
void RunSignalled(const ProgramRun& run, const std::string& out,
                  std::optional<std::chrono::microseconds> after) {
  std::vector<std::string> args = {run.program};
  for (const std::string& arg : run.args) args.push_back(WithOutput(arg, out));
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "PC_VIDEO=headless"};
  if (!run.capture.empty()) env.push_back("PC_CAPTURE=" + WithOutput(run.capture, out));
  RunOptions options;
  options.timeoutMs = 20000;
  Session session(
      [&] {
        BehaveAs(FileSystem::WithoutUnnamedFiles);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& setting : env) envp.push_back(setting.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
      },
      options);
  session.Type(run.keys);
  session.CloseInput();
  if (!after) {
    EXPECT_EQ(session.Finish().exitCode, 0);
    return;
  }
  std::this_thread::sleep_for(*after);
  session.Stop(run.signal);
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a run may leave in its directory: the files it writes, each whole (a GIF up to its last
// frame, with nothing after its trailer), and no hidden one.
void ExpectOnlyWholeFiles(const fs::path& dir, const std::string& converted) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.starts_with("."));
    if (name.ends_with(".asc")) {
      EXPECT_EQ(ReadBytes(entry.path()), converted);
    } else if (name.ends_with(".png")) {
      PngImage image;
      EXPECT_TRUE(ReadPng(entry.path(), image));
    } else if (name.ends_with(".gif")) {
      const GifLayout layout = LayOutGif(ReadBytes(entry.path()));
      EXPECT_TRUE(layout.valid && layout.trailer);
      EXPECT_EQ(layout.bytesAfterTrailer, 0u);
    } else {
      ADD_FAILURE() << "a file no run writes";
    }
  }
}

// Twenty runs of each, ended at a random moment from their start to past their end.
TEST(PublishingPrograms, AnEndingSignalAtAnyMomentLeavesNoHiddenFile) {
  const ScratchDirectory models("publish-models");
  const std::string bumpy = models.Path() + "/bumpy.stl";
  ASSERT_TRUE(WriteBumpySphereStl(bumpy, 61, 100));
  const std::string torus = MODELS_DIR "/toro.asc";
  const std::string keys = "x" + std::string(60, 'x');
  const ProgramRun runs[] = {
      {"a conversion, SIGTERM", ASCCONV_PATH, {bumpy, "OUT/out.asc"}, "", "", SIGTERM},
      {"a conversion, SIGINT", ASCCONV_PATH, {bumpy, "OUT/out.asc"}, "", "", SIGINT},
      {"numbered images, SIGTERM", POLIVISTA_PATH, {torus}, "OUT/f%d.png", keys, SIGTERM},
      {"numbered images, SIGHUP", POLIVISTA_PATH, {torus}, "OUT/f%d.png", keys, SIGHUP},
      {"a GIF, SIGTERM", POLIVISTA_PATH, {torus}, "OUT/demo.gif", keys, SIGTERM},
  };
  const ScratchDirectory reference("publish-reference");
  RunOptions options;
  ASSERT_EQ(::Run(ASCCONV_PATH, {bumpy, reference.Path() + "/out.asc"}, {}, options).exitCode, 0);
  const std::string converted = ReadBytes(reference.Path() + "/out.asc");
  std::minstd_rand random(20270104);
  for (const ProgramRun& run : runs) {
    SCOPED_TRACE(run.what);
    const ScratchDirectory timed("publish-timed");
    const auto started = std::chrono::steady_clock::now();
    RunSignalled(run, timed.Path(), std::nullopt);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    ExpectOnlyWholeFiles(timed.Path(), converted);
    ASSERT_NE(fs::directory_iterator(timed.Path()), fs::directory_iterator()) << "wrote nothing";
    std::uniform_int_distribution<long long> moment(0, took.count() * 5 / 4);
    for (int n = 0; n < 20; ++n) {
      SCOPED_TRACE("run " + std::to_string(n));
      const ScratchDirectory dir("publish-signalled");
      RunSignalled(run, dir.Path(), std::chrono::microseconds(moment(random)));
      ExpectOnlyWholeFiles(dir.Path(), converted);
    }
  }
}

}  // namespace
