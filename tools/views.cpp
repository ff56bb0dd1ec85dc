/*
 * Frames the parts in a sphere, spreads viewing directions around it and projects vertices
 * orthographically into square pictures, with depth for comparing faces.
 */
#include "tools/views.h"

#include <numbers>

ViewFrame FrameAround(const std::vector<MeshPart>& parts) {
  const Position centre = CentreOf(parts);
  double radius = 0;
  for (const MeshPart& part : parts) {
    for (const Position& p : part.vertices) {
      radius = std::max(radius, std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z));
    }
  }
  // InView divides by the radius, so an extent of zero becomes 1.
  return {centre, radius > 0 ? radius : 1};
}

std::vector<View> SpreadViews(int count) {
  std::vector<View> views;
  const double turn = std::numbers::pi * (3 - std::sqrt(5.0));
  for (int k = 0; k < count; ++k) {
    // The half step keeps z off the poles: with 64 views the first is 1 - 1/64, about 0.984.
    const double z = 1 - 2 * (k + 0.5) / count, ring = std::sqrt(1 - z * z);
    const Vector look = {ring * std::cos(turn * k), ring * std::sin(turn * k), z};
    // Near the z axis the first choice shrinks towards zero length, so a perpendicular from y and
    // z replaces it.
    const Vector side =
        std::abs(look.z) < 0.9 ? Vector{-look.y, look.x, 0} : Vector{0, -look.z, look.y};
    const double length = std::hypot(side.x, side.y, side.z);
    const Vector across = {side.x / length, side.y / length, side.z / length};
    views.push_back({look, across, CrossOf(look, across)});
  }
  return views;
}

ViewPoint InView(const Position& p, const View& view, const ViewFrame& frame, int side) {
  const Vector d = Minus(p, frame.centre);
  // With side 512 and radius 2, a unit spans 128 pixels, so an offset of 2 lands on the edge, 512.
  const double scale = side / 2.0 / frame.radius;
  return {DotOf(d, view.across) * scale + side / 2.0, DotOf(d, view.up) * scale + side / 2.0,
          -DotOf(d, view.look)};
}

std::vector<std::vector<ViewPoint>> InViewAll(const std::vector<MeshPart>& parts, const View& view,
                                              const ViewFrame& frame, int side) {
  std::vector<std::vector<ViewPoint>> points(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    for (const Position& p : parts[i].vertices) points[i].push_back(InView(p, view, frame, side));
  }
  return points;
}
