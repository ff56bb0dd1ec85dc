// Scenes of many objects fitted to the programs' capacity: the first frame of the .asc covers
// what the original's first frame covers, its large simple parts included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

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

// `count` small cubes scattered through a cube of side 20, each its own object: a cloud of
// objects far more than the budget can keep whole.
std::string CloudObj(int count) {
  std::string obj;
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  const int quads[6][4] = {{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5},
                           {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}};
  for (int n = 0; n < count; ++n) {
    const double x = 20 * next(), y = 20 * next(), z = 20 * next(), side = 0.2 + 0.4 * next();
    obj += "o speck" + std::to_string(n) + "\n";
    for (int i = 0; i < 8; ++i) {
      obj += "v " + std::to_string(x + side * (i & 1)) + " " +
             std::to_string(y + side * ((i & 2) != 0)) + " " +
             std::to_string(z + side * ((i & 4) != 0)) + "\n";
    }
    for (const auto& q : quads) {
      obj += "f";
      for (const int k : q) obj += " " + std::to_string(n * 8 + k);
      obj += "\n";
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

// Every part in one mesh.
LoadedMesh AsOneMesh(const Model& model) {
  LoadedMesh mesh;
  for (const MeshPart& part : model.parts) {
    const int base = static_cast<int>(mesh.vertices.size());
    for (const Position& p : part.vertices) mesh.vertices.push_back({p.x, p.y, p.z});
    for (size_t f = 0; f < part.FaceCount(); ++f) {
      mesh.faces.push_back({base + static_cast<int>(part.indices[f * 3]),
                            base + static_cast<int>(part.indices[f * 3 + 1]),
                            base + static_cast<int>(part.indices[f * 3 + 2])});
    }
  }
  return mesh;
}

MeshPart AsPart(const LoadedMesh& mesh) {
  MeshPart part;
  for (const auto& v : mesh.vertices) part.vertices.push_back({v[0], v[1], v[2]});
  for (const auto& f : mesh.faces) {
    for (const int k : f) part.indices.push_back(static_cast<uint32_t>(k));
  }
  return part;
}

// The mesh turned by `angle` about the vertical.
LoadedMesh Turned(LoadedMesh mesh, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& v : mesh.vertices) {
    const double x = v[0], y = v[1];
    v[0] = c * x - s * y;
    v[1] = s * x + c * y;
  }
  return mesh;
}

// A cloud of 3000 small cubes keeps much of its silhouette, the mean over five turns of the
// first frame, and uses most of the budget: where its cubes cannot keep a face each, boxes
// around groups of them keep its outline.
TEST(Scenes, ACloudOfTinyObjectsKeepsItsSilhouette) {
  const ScratchDirectory scratch("ascconv-cloud");
  const std::string scene = scratch.Path() + "/cloud.obj", out = scratch.Path() + "/cloud.asc";
  std::ofstream(scene) << CloudObj(3000);
  const RunResult run = Ascconv({scene, out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const LoadedMesh fitted = LoadAscFile(out);
  EXPECT_GE(fitted.faces.size(), 870u * 9 / 10) << run.err;
  const LoadedMesh whole = AsOneMesh(Read(scene));
  double kept = 0;
  for (int turn = 0; turn < 5; ++turn) {
    const double angle = 2 * std::numbers::pi * turn / 5;
    const LoadedMesh original = Turned(whole, angle);
    const Placement placement = PlacementOf(original);
    kept += Overlap(FirstFrame(Turned(fitted, angle), false, placement),
                    FirstFrame(original, true, placement)) /
            5;
  }
  std::printf("cloud of 3000 cubes: silhouette kept %.3f, %zu faces\n", kept, fitted.faces.size());
  EXPECT_GE(kept, 0.6) << run.err;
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
    const LoadedMesh whole = AsOneMesh(model);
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
