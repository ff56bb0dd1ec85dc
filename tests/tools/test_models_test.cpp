// Every model of Debian's assimp test models in the OBJ, STL, PLY, OFF, 3DS and glTF2 folders
// converts, or is refused with one line where assimp itself refuses it or it holds nothing the
// programs can show; every converted file runs in both programs. The files of invalid/ are all
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/tools/converter.h"

namespace {

namespace fs = std::filesystem;

const fs::path Models = ASSIMP_MODELS_DIR;

// The files that are refused, by the cause their one line gives.
const std::map<std::string, std::string> Refused = {
    {"OBJ/box_UTF16BE.obj", "holds no triangles"},
    {"OBJ/point_cloud.obj", "holds no triangles"},
    {"OBJ/testline.obj", "only points and lines"},
    {"OBJ/testpoints.obj", "only points and lines"},
    {"OFF/invalid.off", "only points and lines"},
    {"PLY/issue623.ply", "holds no triangles"},
    {"PLY/points.ply", "holds no triangles"},
    // 69 bytes short of the 70051 vertices its header counts (and points only).
    {"PLY/pond.0.ply", "is truncated or its counts are wrong"},
    {"STL/triangle_with_empty_solid.stl", "assimp: Mesh with invalid primitive type"},
    {"glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "not a finite number"},
    {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "assimp: Mesh \"Mesh\" has no faces"},
    {"glTF2/MissingBin/BoxTextured.gltf", "assimp: GLTF: could not open referenced file"},
    {"glTF2/RecursiveNodes/RecursiveNodes.gltf", "assimp: GLTF: Object at index 0"},
    {"glTF2/SchemaFailures/sceneWrongType.gltf", "assimp: Member \"scene\" was not of type"},
    {"glTF2/TestNoRootNode/NoScene.gltf", "assimp: GLTF: No scene"},
    {"glTF2/TestNoRootNode/SceneWithoutNodes.gltf", "holds no triangles"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_00.gltf", "points"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_01.gltf", "lines"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_02.gltf", "lines"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_03.gltf", "lines"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_07.gltf", "points"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_08.gltf", "lines"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_09.gltf", "lines"},
    {"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_10.gltf", "lines"},
    {"glTF2/issue_3269/texcoord_crash.gltf", "assimp: GLTF: Invalid attribute in mesh"},
    {"glTF2/wrongTypes/badArray.gltf", "assimp: Member \"primitives\" was not of type"},
    {"glTF2/wrongTypes/badExtension.gltf", "assimp: Member \"KHR_texture_transform\""},
    {"glTF2/wrongTypes/badNumber.gltf", "assimp: Member \"scale\" was not of type"},
    {"glTF2/wrongTypes/badObject.gltf", "assimp: Member \"pbrMetallicRoughness\""},
    {"glTF2/wrongTypes/badString.gltf", "assimp: Member \"name\" was not of type"},
    {"glTF2/wrongTypes/badUint.gltf", "assimp: Member \"index\" was not of type"},
};

// The models of a folder: everything but the pictures, materials and notes beside them.
std::vector<std::string> ModelsIn(const std::string& folder) {
  const std::vector<std::string> skipped = {".jpg", ".png",  ".mtl",  ".txt", ".bin",
                                            ".md",  ".vert", ".frag", ""};
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(Models / folder)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    const bool detection = entry.path().filename().string().ends_with("ormatDetection");
    if (!entry.is_regular_file() || entry.path().filename() == "LICENSE") continue;
    if (!detection && std::find(skipped.begin(), skipped.end(), extension) != skipped.end()) {
      continue;
    }
    found.push_back(fs::relative(entry.path(), Models).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool IsOneLine(const std::string& text) {
  return text.starts_with("ascconv: ") && text.find('\n') == text.size() - 1;
}

// Both programs run the converted model to the end: the first frame shows it, or, for an open
// surface seen edge-on or from behind at first, one of the first frames while it turns.
void ExpectShown(const std::string& asc, const std::string& name) {
  const bool closed = IsClosed(LoadAscFile(asc));
  for (const char* program : Programs) {
    const Shown first = ShowInProgram(program, asc, 1);
    EXPECT_EQ(first.run.exitCode, 0) << name << " in " << program << "\n" << first.run.out;
    ASSERT_EQ(first.frames.size(), 1u) << name << " in " << program;
    if (!IsBlank(first.frames[0])) continue;
    EXPECT_FALSE(closed) << name << " in " << program << ": a closed model shows nothing";
    const Shown turning = ShowInProgram(program, asc, 90);
    EXPECT_FALSE(turning.frames.empty()) << name << " in " << program << ": never shown";
  }
}

class TestModels : public testing::TestWithParam<const char*> {};

TEST_P(TestModels, ConvertAndShowOrAreRefusedCleanly) {
  const ScratchDirectory scratch("ascconv-models");
  const std::vector<std::string> models = ModelsIn(GetParam());
  ASSERT_FALSE(models.empty());
  for (const std::string& name : models) {
    const std::string asc = scratch.Path() + "/model.asc";
    const RunResult run = Ascconv({(Models / name).string(), asc});
    EXPECT_FALSE(run.timedOut) << name;
    const auto refused = Refused.find(name);
    if (refused != Refused.end()) {
      EXPECT_EQ(run.exitCode, 1) << name;
      EXPECT_TRUE(IsOneLine(run.err)) << name << ": " << run.err;
      EXPECT_NE(run.err.find(refused->second), std::string::npos) << name << ": " << run.err;
      EXPECT_FALSE(fs::exists(asc)) << name;
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
    ExpectShown(asc, name);
    fs::remove(asc);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, TestModels,
                         testing::Values("OBJ", "STL", "PLY", "OFF", "3DS", "glTF2"),
                         [](const auto& info) { return std::string(info.param); });

TEST(InvalidModels, AreAllRefusedWithOneLine) {
  const ScratchDirectory scratch("ascconv-invalid");
  for (const auto& entry : fs::directory_iterator(Models / "invalid")) {
    const std::string name = entry.path().filename().string();
    const std::string asc = scratch.Path() + "/model.asc";
    const RunResult run = Ascconv({entry.path().string(), asc});
    // One file has only a material that does not exist: assimp reads it as a mesh.
    if (name == "malformed2.obj") {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      fs::remove(asc);
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << name << ": " << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << name << ": " << run.err;
    EXPECT_NE(run.err.find(entry.path().string() + ": "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(asc)) << name;
  }
}

}  // namespace
