// The files the reading may open: inside the model's folder, regular, and named without a URI
// scheme; everything else refused and the first refusal kept, to be reported.
#include "tools/confined_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <assimp/IOStream.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfinedIO, OpensOnlyRegularFilesInsideTheModelsFolder) {
  const ScratchDirectory scratch("confined");
  const std::string top = scratch.Path(), folder = top + "/model folder";
  fs::create_directories(folder + "/textures");
  std::ofstream(top + "/secret.txt") << "secret";
  std::ofstream(folder + "/model.gltf") << "{}";
  std::ofstream(folder + "/data.bin") << "data";
  std::ofstream(folder + "/a b#1.bin") << "data";
  std::ofstream(folder + "/textures/wood.png") << "png";
  fs::create_symlink("../secret.txt", folder + "/out.bin");
  fs::create_symlink("data.bin", folder + "/in.bin");
  fs::create_directory_symlink(top, folder + "/up");
  ASSERT_EQ(mkfifo((folder + "/pipe.bin").c_str(), 0600), 0);
  struct Case {
    std::string name;
    bool opened;
  };
  const Case cases[] = {
      {folder + "/data.bin", true},
      {folder + "/textures/wood.png", true},
      {folder + "/textures/../data.bin", true},
      {folder + "/in.bin", true},  // a link that stays inside
      {folder + "/../secret.txt", false},
      {folder + "/textures/../../secret.txt", false},
      {top + "/secret.txt", false},
      {"/etc/passwd", false},
      {folder + "/out.bin", false},        // a link out
      {folder + "/up/secret.txt", false},  // through a linked folder
      {folder + "/pipe.bin", false},       // would block a plain open
      {folder + "/textures", false},       // a folder
      {folder + "/file:///etc/passwd", false},
      {"/dev/zero", false},
      // Names as URIs write them, when no file has the name as written.
      {folder + "/a%20b%231.bin", true},
      {folder + "/%2E%2E/secret.txt", false},
      {folder + "/out%2Ebin", false},
  };
  for (const Case& c : cases) {
    ConfinedIOSystem files(folder + "/model.gltf", {});
    EXPECT_EQ(files.Exists(c.name.c_str()), c.opened) << c.name;
    Assimp::IOStream* stream = files.Open(c.name.c_str(), "rb");
    EXPECT_EQ(stream != nullptr, c.opened) << c.name;
    EXPECT_EQ(files.Refused().empty(), c.opened) << c.name;
    if (!c.opened) {
      EXPECT_EQ(files.Refused(), c.name);
    }
    if (stream != nullptr) {
      EXPECT_GT(stream->FileSize(), 0u);
      char byte = 0;
      EXPECT_EQ(stream->Read(&byte, 1, 1), 1u) << c.name;
      EXPECT_EQ(stream->Write("x", 1, 1), 0u) << c.name;
      files.Close(stream);
    }
  }
  // A missing file is simply not there, and nothing is opened for writing.
  ConfinedIOSystem files(folder + "/model.gltf", {});
  for (const char* missing : {"/missing.bin", "/a%20b%231", "/a%2", "/a%zzb.bin", "/data.bin%00"}) {
    EXPECT_FALSE(files.Exists((folder + missing).c_str())) << missing;
  }
  EXPECT_EQ(files.Refused(), "");
  EXPECT_EQ(files.Open((folder + "/data.bin").c_str(), "wb"), nullptr);
  EXPECT_EQ(files.Refused(), folder + "/data.bin");
  std::ifstream data(folder + "/data.bin");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "data");
}

}  // namespace
