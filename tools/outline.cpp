#include "tools/outline.h"

#include <algorithm>
#include <thread>

namespace {

constexpr int ViewCount = 32;
// The programs draw a model's farthest vertex 180 units from its centre, at about half that on
// the screen: the size of a view.
constexpr int Side = 180;
constexpr size_t ViewPixels = static_cast<size_t>(Side) * Side;
constexpr size_t MaxWorkers = 8;

}  // namespace

Outline OutlineOf(const std::vector<MeshPart>& parts, const ViewFrame& frame) {
  const std::vector<View> views = SpreadViews(ViewCount);
  // The views shared among the processors, each drawn into a picture of its own.
  std::vector<std::vector<char>> pictures(views.size(), std::vector<char>(ViewPixels, 0));
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MaxWorkers);
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (size_t k = w; k < views.size(); k += workers) {
        std::vector<char>& picture = pictures[k];
        const auto cover = [&](int x, int y, double) { picture[y * Side + x] = 1; };
        ForEachFace(parts, InViewAll(parts, views[k], frame, Side),
                    [&](size_t, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c) {
                      ForEachPixel(a, b, c, Side, cover);
                    });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Outline outline{std::vector<bool>(ViewCount * ViewPixels, false)};
  for (size_t k = 0; k < pictures.size(); ++k) {
    for (size_t i = 0; i < ViewPixels; ++i)
      outline.pixels[k * ViewPixels + i] = pictures[k][i] != 0;
  }
  return outline;
}

double Agreement(const Outline& a, const Outline& b) {
  double sum = 0;
  for (size_t start = 0; start < a.pixels.size(); start += ViewPixels) {
    size_t both = 0, either = 0;
    for (size_t i = start; i < start + ViewPixels; ++i) {
      both += a.pixels[i] && b.pixels[i] ? 1 : 0;
      either += a.pixels[i] || b.pixels[i] ? 1 : 0;
    }
    // A view blank in both counts as full agreement, which also avoids 0 / 0; 300 shared of 400
    // covered gives 0.75.
    sum += either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
  }
  return sum / ViewCount;
}
