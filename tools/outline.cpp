/*
 * Paints the faces as flat silhouettes, one square of bits for each view, and scores two such sets
 * by their overlap. Views are compared in pairs by position, so both outlines must use the same
 * directions and size.
 */
#include "tools/outline.h"

namespace {

constexpr int ViewCount = 32;
// The programs draw a model's farthest vertex 180 units from its centre, at about half that on
// the screen: the size of a view.
constexpr int Side = 180;
constexpr size_t ViewPixels = static_cast<size_t>(Side) * Side;

}  // namespace

Outline OutlineOf(const std::vector<MeshPart>& parts, const ViewFrame& frame) {
  // 32 views of 180 * 180 pixels: 1036800 bits.
  Outline outline{std::vector<bool>(ViewCount * ViewPixels, false)};
  const std::vector<View> views = SpreadViews(ViewCount);
  for (size_t k = 0; k < views.size(); ++k) {
    const auto picture = outline.pixels.begin() + static_cast<std::ptrdiff_t>(k * ViewPixels);
    // Depth is ignored: hidden faces cover pixels too, and the order of faces does not matter.
    const auto cover = [&](int x, int y, double) { picture[y * Side + x] = true; };
    ForEachFace(parts, InViewAll(parts, views[k], frame, Side),
                [&](size_t, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c) {
                  ForEachPixel(a, b, c, Side, cover);
                });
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
