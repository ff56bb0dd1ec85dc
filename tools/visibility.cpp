#include "tools/visibility.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>

#include "tools/views.h"
#include "tools/weld.h"

namespace {

constexpr int ViewCount = 64;
constexpr int Side = 512;
constexpr size_t MaxWorkers = 8;
constexpr uint32_t NoFace = std::numeric_limits<uint32_t>::max();

// Marks in `seen` the faces, numbered through the parts in order, nearest at some pixel of
// the view.
void MarkSeen(const std::vector<MeshPart>& parts, const View& view, const ViewFrame& frame,
              std::vector<char>& seen) {
  std::vector<double> depth(static_cast<size_t>(Side) * Side, -HUGE_VAL);
  std::vector<uint32_t> nearest(depth.size(), NoFace);
  std::vector<ViewPoint> points;
  uint32_t face = 0;
  for (const MeshPart& part : parts) {
    points.clear();
    for (const Position& p : part.vertices) points.push_back(InView(p, view, frame, Side));
    for (size_t t = 0; t < part.indices.size(); t += 3, ++face) {
      ForEachPixel(points[part.indices[t]], points[part.indices[t + 1]],
                   points[part.indices[t + 2]], Side, [&](int x, int y, double z) {
                     const size_t at = static_cast<size_t>(y) * Side + x;
                     if (z > depth[at]) {
                       depth[at] = z;
                       nearest[at] = face;
                     }
                   });
    }
  }
  for (const uint32_t f : nearest) {
    if (f != NoFace) seen[f] = 1;
  }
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
  hidden.parts = std::erase_if(parts, [](const MeshPart& part) { return part.indices.empty(); });
  return hidden;
}
