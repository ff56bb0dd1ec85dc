#include "tools/visibility.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "tools/views.h"
#include "tools/weld.h"

namespace {

constexpr int ViewCount = 64;
constexpr int Side = 512;
constexpr size_t MaxWorkers = 8;

// Marks in `seen` the faces nearest at some pixel centre they cover. A face too small to cover
// one is seen where its middle lies within two pixels' depth of the nearest there: a face among
// others of one surface finer than the pixels is seen as the surface is.
void MarkSeen(const std::vector<MeshPart>& parts, const View& view, const ViewFrame& frame,
              std::vector<char>& seen) {
  const std::vector<std::vector<ViewPoint>> points = InViewAll(parts, view, frame, Side);
  std::vector<double> depth(static_cast<size_t>(Side) * Side, -HUGE_VAL);
  const auto at = [](int x, int y) { return static_cast<size_t>(y) * Side + x; };
  ForEachFace(parts, points,
              [&](size_t, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c) {
                ForEachPixel(a, b, c, Side, [&](int x, int y, double z) {
                  depth[at(x, y)] = std::max(depth[at(x, y)], z);
                });
              });
  const double slack = 2 * (2 * frame.radius / Side);
  ForEachFace(
      parts, points, [&](size_t face, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c) {
        if (seen[face] != 0) return;
        bool covers = false, nearest = false;
        ForEachPixel(a, b, c, Side, [&](int x, int y, double z) {
          covers = true;
          nearest = nearest || z >= depth[at(x, y)];
        });
        const int x = static_cast<int>((a.x + b.x + c.x) / 3);
        const int y = static_cast<int>((a.y + b.y + c.y) / 3);
        const bool inside = x >= 0 && x < Side && y >= 0 && y < Side;
        const bool near = nearest || (!covers && inside &&
                                      (a.depth + b.depth + c.depth) / 3 >= depth[at(x, y)] - slack);
        if (near) seen[face] = 1;
      });
}

// The faces seen from any of the views, the views shared among the processors.
std::vector<char> SeenFaces(const std::vector<MeshPart>& parts, size_t faces) {
  const ViewFrame frame = FrameAround(parts);
  const std::vector<View> views = SpreadViews(ViewCount);
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MaxWorkers);
  std::vector<std::vector<char>> seenBy(workers, std::vector<char>(faces, 0));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (size_t k = w; k < views.size(); k += workers)
        MarkSeen(parts, views[k], frame, seenBy[w]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<char> seen(faces, 0);
  for (const std::vector<char>& some : seenBy) {
    for (size_t f = 0; f < faces; ++f) seen[f] = static_cast<char>(seen[f] | some[f]);
  }
  return seen;
}

}  // namespace

Hidden KeepWhatShows(std::vector<MeshPart>& parts) {
  size_t total = 0;
  for (const MeshPart& part : parts) total += part.FaceCount();
  const std::vector<char> seen = SeenFaces(parts, total);
  size_t face = 0;
  Hidden hidden;
  for (MeshPart& part : parts) {
    std::vector<uint32_t> kept;
    for (size_t t = 0; t < part.indices.size(); t += 3, ++face) {
      if (seen[face] != 0) {
        kept.insert(kept.end(), part.indices.begin() + static_cast<std::ptrdiff_t>(t),
                    part.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
      } else {
        ++hidden.faces;
      }
    }
    if (kept.size() == part.indices.size()) continue;
    part.indices = std::move(kept);
    Weld(part);  // keeps only the vertices that the faces left use
  }
  for (const MeshPart& part : parts) {
    if (part.indices.empty()) hidden.parts.push_back(part.name);
  }
  std::erase_if(parts, [](const MeshPart& part) { return part.indices.empty(); });
  return hidden;
}
