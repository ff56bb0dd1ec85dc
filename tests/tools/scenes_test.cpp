// Scenes of many objects fitted to the programs' capacity: the first frame of the .asc covers
// what the original's first frame covers, its large simple parts included.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dense_scenes.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/tools/converter.h"
#include "tests/tools/silhouette.h"
#include "tools/outline.h"
#include "tools/scene_import.h"
#include "tools/up_axis.h"

namespace {

namespace fs = std::filesystem;

// `count` unit cubes, each its own object ("o"), in OBJ (Y-up), stacked in columns one to three
// high on a ground of `perRow` columns a row: a block of many tiny objects.
std::string CubesObj(int count, int perRow) {
  std::string obj;
  const int quads[6][4] = {{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5},
                           {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}};
  int column = 0, level = 0;
  for (int n = 0; n < count; ++n) {
    obj += "o cube" + std::to_string(n) + "\n";
    for (int i = 0; i < 8; ++i) {
      obj += "v " + std::to_string(column % perRow + (i & 1)) + " " +
             std::to_string(level + ((i & 2) != 0)) + " " +
             std::to_string(column / perRow + ((i & 4) != 0)) + "\n";
    }
    for (const auto& q : quads) {
      obj += "f";
      for (const int k : q) obj += " " + std::to_string(n * 8 + k);
      obj += "\n";
    }
    if (++level > column * 7 % 3) {
      level = 0;
      ++column;
    }
  }
  return obj;
}

// The model as ascconv reads it, before any fitting, Z-up.
Model Read(const std::string& path) {
  Model model = ImportScene(path);
  TurnUpToZ(model, GuessUp(model.facts, UpAxis::Guess));
  return model;
}

MeshPart AsPart(const LoadedMesh& mesh) {
  MeshPart part;
  for (const auto& v : mesh.vertices) part.vertices.push_back({v[0], v[1], v[2]});
  for (const auto& f : mesh.faces) {
    for (const int k : f) part.indices.push_back(static_cast<uint32_t>(k));
  }
  return part;
}

// Scenes of thousands of objects keep much of their silhouette, the mean over five turns of
// the first frame, and use most of the budget: a cloud of tiny cubes or of ellipsoids, whose
// objects cannot keep a face each, as boxes around groups of them; a floor strewn with pebbles
// as its floor; large rocks among heaps of pebbles as the rocks and their floor, kept as
// themselves under their names, and the heaps as boxes.
TEST(Scenes, DenseScenesKeepTheirSilhouette) {
  const ScratchDirectory scratch("ascconv-dense");
  const struct {
    const char* name;
    std::string obj;
    std::vector<std::string> kept;  // objects the .asc names
  } scenes[] = {
      {"3000 tiny cubes", CubeCloudObj(3000), {}},
      {"1000 ellipsoids", EllipsoidCloudObj(1000), {}},
      {"a floor and 2000 pebbles", PebbleFloorObj(2000), {"floor"}},
      {"six rocks among 2000 pebbles",
       RocksAmongPebblesObj(2000),
       {"floor", "rock0", "rock1", "rock2", "rock3", "rock4", "rock5"}},
  };
  for (const auto& scene : scenes) {
    const std::string in = scratch.Path() + "/scene.obj", out = scratch.Path() + "/scene.asc";
    std::ofstream(in) << scene.obj;
    const RunResult run = Ascconv({in, out});
    ASSERT_EQ(run.exitCode, 0) << scene.name << ": " << run.err;
    const LoadedMesh fitted = LoadAscFile(out);
    EXPECT_GE(fitted.faces.size(), 870u * 9 / 10) << scene.name << ": " << run.err;
    const double kept = KeptOverTurns(fitted, FramesOverTurns(AsOneMesh(Read(in).parts)));
    std::printf("%s: silhouette kept %.3f, %zu faces\n", scene.name, kept, fitted.faces.size());
    EXPECT_GE(kept, 0.6) << scene.name << ": " << run.err;
    const std::string asc = ReadFile(out);
    for (const std::string& name : scene.kept) {
      EXPECT_NE(asc.find("Named object: \"" + name + "\""), std::string::npos)
          << scene.name << name;
    }
  }
}

TEST(Scenes, FittedToTheCapacityTheyShowWhatTheOriginalShows) {
  const ScratchDirectory scratch("ascconv-scenes");
  const std::string models = ASSIMP_MODELS_DIR;
  std::ofstream(scratch.Path() + "/300 cubes.obj") << CubesObj(300, 12);
  std::ofstream(scratch.Path() + "/5000 cubes.obj") << CubesObj(5000, 50);
  const std::string scenes[] = {
      models + "/Collada/COLLADA.dae",
      models + "/NFF/NFF/spheres.nff",
      models + "/IFC/AC14-FZK-Haus.ifc",
      models + "/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
      scratch.Path() + "/300 cubes.obj",
      scratch.Path() + "/5000 cubes.obj",
  };
  // Of the first frame and of the look from all round (at the size the programs draw it), each
  // keeps nine tenths.
  constexpr double Least = 0.90;
  for (const std::string& scene : scenes) {
    if (!fs::exists(scene)) {
      std::printf("skipped %s: not installed (assimp-testmodels)\n", scene.c_str());
      continue;
    }
    const std::string out = scratch.Path() + "/scene.asc";
    const RunResult run = Ascconv({scene, out});
    ASSERT_EQ(run.exitCode, 0) << scene << ": " << run.err;
    const LoadedMesh fitted = LoadAscFile(out);
    EXPECT_LE(fitted.faces.size(), 870u) << scene;
    const Model model = Read(scene);
    const LoadedMesh whole = AsOneMesh(model.parts);
    const Coverage original = FirstFrame(whole, true);
    // The faces the programs show, placed where the original is: what the fitting kept and how
    // it runs. The programs place the fitted model by the mean of the vertices it kept, which
    // moves the picture by a little more (the first number).
    const double shown = Overlap(FirstFrame(fitted, false, PlacementOf(whole)), original);
    const double placed = Overlap(FirstFrame(fitted, false), original);
    std::printf("overlap %.3f (placed by its own vertices %.3f), %zu faces: %s\n", shown, placed,
                fitted.faces.size(), fs::path(scene).filename().c_str());
    EXPECT_GE(shown, Least) << scene << "\n" << run.err;
    const ViewFrame frame = FrameAround(model.parts);
    const double allRound =
        Agreement(OutlineOf({AsPart(fitted)}, frame), OutlineOf(model.parts, frame));
    std::printf("  from all round %.3f\n", allRound);
    EXPECT_GE(allRound, Least) << scene;
  }
}

}  // namespace
