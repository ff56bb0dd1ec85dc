// What ascconv keeps of dense scenes and single models, against the best fit that a far wider
// search of the same kinds of fit finds. For each model: the faces ascconv's .asc uses, the
// share of the original's silhouette it keeps (the first frame, the mean over five turns about
// the vertical, placed as the programs place the original: the scenes test's figure) and the
// time of the conversion; then the best of every fit tried, by that same figure. Not run by
// make test or make bench (it takes minutes): build/tests/tools/ascconv_fit_search measures the
// ascconv built beside it and runs the search; ascconv_fit_search ASCCONV measures the one given
// (another version's) without the search, which is this tree's.
//
// The wider search, each fit wound and given backs as ascconv does before it is measured:
// every object simplified apart, and all of them joined, each to 5 to 10 tenths of the budget
// (what is left takes backs); boxes around groups of them, from 4 to as many as the budget
// holds, in steps of 4; the objects that show the most per face kept as themselves with every
// number of boxes from 0 to the most in steps of 3 for the others, the objects ranked by
// picture per face for 8, 16, 32, 64 and 128 faces a shape; and the objects kept chosen one by
// one by the silhouette each adds, among the 20 of the largest surface, the others dropped or
// as a third or two thirds of the boxes the budget holds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/process.h"
#include "tests/support/dense_scenes.h"
#include "tests/tools/converter.h"
#include "tests/tools/silhouette.h"
#include "tools/options.h"
#include "tools/scene_import.h"
#include "tools/simplify.h"
#include "tools/up_axis.h"
#include "tools/visibility.h"
#include "tools/winding.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t MaxVertices = 870, MaxFaces = 870;

struct Model3D {
  std::string name;
  std::string path;
};

// The model as ascconv reads it, Z-up.
Model Read(const std::string& path) {
  Model model = ImportScene(path);
  TurnUpToZ(model, GuessUp(model.facts, UpAxis::Guess));
  return model;
}

// The ascconv measured: the one built here, with the search, or the one given, without.
std::string ascconv = ASCCONV_PATH;
bool searching = true;

// ascconv's conversion of `path`, and how long it took.
bool Convert(const std::string& path, const std::string& out, double& seconds) {
  std::string program = ascconv, in = path, to = out;
  char* argv[] = {program.data(), in.data(), to.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const bool done = RunToExit(argv) == 0;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done;
}

// The best of the wider search.
struct Best {
  double kept = 0;
  size_t faces = 0;
  std::string how;
};

// A fit as ascconv finishes it (wound again, faces seen from behind given backs) measured
// against the original; `best` keeps the one that keeps most.
void Measure(std::vector<MeshPart> parts, const std::string& how, const TurnedFrames& original,
             Best& best) {
  if (parts.empty()) return;
  WindOutward(parts, true);
  ShowBothSides(parts, MaxFaces);
  const LoadedMesh mesh = AsOneMesh(parts);
  if (mesh.faces.size() > MaxFaces || mesh.vertices.size() > MaxVertices) return;
  const double kept = KeptOverTurns(mesh, original);
  if (kept > best.kept) best = {kept, mesh.faces.size(), how};
}

// The objects kept as themselves chosen one by one, each time the one whose keeping (the rest
// as `boxes` boxes around groups, or dropped) keeps the most of the silhouette, while that
// grows: among the `Pool` objects of the largest surface.
void KeepGreedily(const std::vector<MeshPart>& parts, size_t boxes, const TurnedFrames& original,
                  Best& best) {
  constexpr size_t Pool = 20;
  std::vector<size_t> pool(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) pool[i] = i;
  std::vector<double> areas;
  for (const MeshPart& part : parts) areas.push_back(Area(part));
  std::sort(pool.begin(), pool.end(), [&](size_t a, size_t b) { return areas[a] > areas[b]; });
  pool.resize(std::min(pool.size(), Pool));
  std::vector<bool> chosen(parts.size(), false);
  double reached = 0;
  for (size_t step = 0; step < pool.size(); ++step) {
    Best round;
    size_t pick = parts.size();
    for (const size_t candidate : pool) {
      if (chosen[candidate]) continue;
      std::vector<MeshPart> kept, rest;
      for (size_t i = 0; i < parts.size(); ++i) {
        (chosen[i] || i == candidate ? kept : rest).push_back(parts[i]);
      }
      FitKeeping(kept, rest, MaxVertices, MaxFaces, boxes);
      const double before = round.kept;
      Measure(std::move(kept),
              std::to_string(step + 1) + " kept one by one, " + std::to_string(boxes) + " boxes",
              original, round);
      if (round.kept > before) pick = candidate;
    }
    if (pick == parts.size() || round.kept <= reached) return;
    reached = round.kept;
    chosen[pick] = true;
    if (round.kept > best.kept) best = round;
  }
}

Best Search(const std::string& path, const TurnedFrames& original) {
  Model model = Read(path);
  WindOutward(model.parts);
  std::vector<MeshPart> parts = model.parts;
  if (parts.size() > 1) KeepWhatShows(parts);
  Best best;
  // Several targets for simplifying: what the simplifiers leave unused takes backs.
  for (const size_t tenths : {5, 6, 7, 8, 9, 10}) {
    const size_t target = MaxFaces * tenths / 10;
    std::vector<MeshPart> apart = parts;
    FitShares(apart, MaxVertices, target);
    Measure(apart, "apart, " + std::to_string(target) + " faces", original, best);
    if (parts.size() == 1) continue;
    std::vector<MeshPart> joined = {Joined(parts)};
    FitShares(joined, MaxVertices, target);
    Measure(joined, "joined, " + std::to_string(target) + " faces", original, best);
  }
  if (parts.size() == 1) return best;
  const size_t most = BoxesWithin(MaxVertices, MaxFaces);
  for (size_t groups = 4; groups <= most; groups += 4) {
    Measure({GroupBoxes(parts, groups)}, std::to_string(groups) + " boxes", original, best);
  }
  for (const size_t shapeFaces : {8, 16, 32, 64, 128}) {
    for (size_t boxes = 0; boxes <= most; boxes += 3) {
      std::vector<MeshPart> kept = parts;
      Fit fit;
      if (!FitKeptWhole(kept, MaxVertices, MaxFaces, boxes, fit, shapeFaces)) continue;
      Measure(std::move(kept),
              std::to_string(fit.keptParts) + " kept (" + std::to_string(shapeFaces) +
                  " a shape), " + std::to_string(boxes) + " boxes",
              original, best);
    }
  }
  for (const size_t boxes : {size_t{0}, most / 3, most * 2 / 3}) {
    KeepGreedily(parts, boxes, original, best);
  }
  return best;
}

void Report(const Model3D& model, const std::string& scratch) {
  const std::string out = scratch + "/out.asc";
  double seconds = 0;
  if (!Convert(model.path, out, seconds)) {
    std::printf("%s: ascconv did not convert it\n", model.name.c_str());
    return;
  }
  const LoadedMesh fitted = LoadAscFile(out);
  const TurnedFrames original = FramesOverTurns(AsOneMesh(Read(model.path).parts));
  const double kept = KeptOverTurns(fitted, original);
  if (!searching) {
    std::printf("| %s | %zu | %.3f | %.2f s |\n", model.name.c_str(), fitted.faces.size(), kept,
                seconds);
    return;
  }
  const Best best = Search(model.path, original);
  std::printf("| %s | %zu | %.3f | %.3f (%zu faces: %s) | %.2f s |\n", model.name.c_str(),
              fitted.faces.size(), kept, best.kept, best.faces, best.how.c_str(), seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    ascconv = argv[1];
    searching = false;
  }
  char dir[] = "/tmp/ascconv-fit-search-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::perror("ascconv_fit_search: a scratch directory");
    return 1;
  }
  const std::string scratch = dir;
  const struct {
    const char* name;
    std::function<std::string()> obj;
  } scenes[] = {
      {"a cloud of 3000 tiny cubes", [] { return CubeCloudObj(3000); }},
      {"a cloud of 1000 ellipsoids (200k faces)", [] { return EllipsoidCloudObj(1000); }},
      {"a cloud of 1500 ellipsoids (300k faces)", [] { return EllipsoidCloudObj(1500); }},
      {"a floor and 2000 pebbles", [] { return PebbleFloorObj(2000); }},
      {"six rocks among 2000 pebbles in heaps", [] { return RocksAmongPebblesObj(2000); }},
  };
  std::vector<Model3D> models;
  for (const auto& scene : scenes) {
    const std::string path = scratch + "/" + std::to_string(models.size()) + ".obj";
    std::ofstream(path) << scene.obj();
    models.push_back({scene.name, path});
  }
  const std::string assimp = "/usr/share/assimp/models/";
  for (const char* file :
       {"OBJ/WusonOBJ.obj", "OBJ/spider.obj", "PLY/Wuson.ply", "STL/sphereWithHole.stl",
        "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "3DS/fels.3ds", "OBJ/regr01.obj",
        "Collada/COLLADA.dae", "NFF/NFF/spheres.nff"}) {
    if (fs::exists(assimp + file)) models.push_back({fs::path(file).filename(), assimp + file});
  }
  std::printf("%s\n", ascconv.c_str());
  if (searching) {
    std::printf("| model | faces | silhouette kept | best reachable found | conversion |\n");
    std::printf("|---|---:|---:|---|---:|\n");
  } else {
    std::printf("| model | faces | silhouette kept | conversion |\n|---|---:|---:|---:|\n");
  }
  for (const Model3D& model : models) Report(model, scratch);
  fs::remove_all(scratch);
  return 0;
}
