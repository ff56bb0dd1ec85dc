/*
 * Runs the converter and the viewers as separate processes and turns what they leave on disk into
 * values a test can compare. Meshes come back through the programs' own loader, renumbered from 0,
 * and the geometry checks work on that form. Pictures are captured into a temporary folder, read
 * into memory and removed before the result is returned.
 */
#include "tests/tools/converter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "mesh/asc_loader.h"

namespace fs = std::filesystem;

RunResult Ascconv(const std::vector<std::string>& args, const std::string& directory,
                  std::string_view input) {
  RunOptions options;
  options.directory = directory;
  options.env = {"PATH=/usr/bin:/bin"};
  options.timeoutMs = 60000;
  return Run(ASCCONV_PATH, args, input, options);
}

// The loader counts vertices, faces and face corners from 1, so both loops start there and a face
// 1 2 3 becomes 0 1 2.
LoadedMesh LoadAscFile(const std::string& path) {
  const auto mesh = std::make_unique<MeshObject>();
  LoadAsc(path.c_str(), *mesh, false);
  LoadedMesh loaded;
  for (int i = 1; i <= mesh->vertexCount; ++i) {
    const Point3D& v = mesh->vertices[i];
    loaded.vertices.push_back({v.x, v.y, v.z});
  }
  for (int i = 1; i <= mesh->faceCount; ++i) {
    const FaceRec& f = mesh->faces[i];
    loaded.faces.push_back({f.idx[1] - 1, f.idx[2] - 1, f.idx[3] - 1});
  }
  return loaded;
}

namespace {

using Vector = std::array<double, 3>;

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

bool IsClosed(const LoadedMesh& mesh) {
  std::map<std::pair<int, int>, int> uses;
  for (const auto& f : mesh.faces) {
    // The smaller index goes first, so 2-5 in one face and 5-2 in its neighbour count as one edge.
    // A mesh without faces passes as closed.
    for (int k = 0; k < 3; ++k) ++uses[std::minmax(f[k], f[(k + 1) % 3])];
  }
  return std::all_of(uses.begin(), uses.end(), [](const auto& edge) { return edge.second == 2; });
}

double SignedVolume(const LoadedMesh& mesh) {
  double volume = 0;
  for (const auto& f : mesh.faces) {
    // Each face and the origin span a tetrahedron of six times its signed volume: corners (1,0,0),
    // (0,1,0), (0,0,1) add 1.
    volume += Dot(mesh.vertices[f[0]], Cross(mesh.vertices[f[1]], mesh.vertices[f[2]]));
  }
  return volume;
}

Shown ShowInProgram(const std::string& program, const std::string& model, int frames) {
  // The process id and program name keep simultaneous runs apart.
  const fs::path dir = fs::temp_directory_path() / ("ascconv-frames-" + std::to_string(getpid()) +
                                                    "-" + fs::path(program).filename().string());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string pattern = (dir / (frames == 1 ? "frame.png" : "frame%d.png")).string();
  const auto name = [&](int n) {
    return frames == 1 ? pattern : (dir / ("frame" + std::to_string(n) + ".png")).string();
  };
  RunOptions options;
  options.env = HeadlessEnv({"PC_CAPTURE=" + pattern});
  Shown shown{Run(program, {model}, std::string(static_cast<size_t>(frames), 'x'), options), {}};
  for (int n = 1; n <= frames; ++n) {
    PngImage frame;
    // Frames are numbered from 1, and the first one missing or unreadable ends the list.
    if (!ReadPng(name(n), frame)) break;
    shown.frames.push_back(frame);
  }
  fs::remove_all(dir);
  return shown;
}

bool IsBlank(const PngImage& frame) {
  return std::all_of(frame.pixels.begin(), frame.pixels.end(), [](uint8_t p) { return p == 0; });
}
