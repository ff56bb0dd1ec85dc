#include "tests/support/bumpy_sphere.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

struct Point {
  float x, y, z;
};

Point OnSphere(double polar, double azimuth) {
  const double r = BumpyRadius(polar, azimuth);
  return {static_cast<float>(r * std::sin(polar) * std::cos(azimuth)),
          static_cast<float>(r * std::sin(polar) * std::sin(azimuth)),
          static_cast<float>(r * std::cos(polar))};
}

// One STL facet: a normal (left zero: readers compute it), three corners, two spare bytes.
void AddFacet(std::vector<char>& out, const Point& a, const Point& b, const Point& c) {
  const Point corners[4] = {{0, 0, 0}, a, b, c};
  const size_t at = out.size();
  out.resize(at + 50, 0);
  std::memcpy(out.data() + at, corners, sizeof corners);
}

}  // namespace

double BumpyRadius(double polar, double azimuth) {
  return 1.0 + 0.1 * std::sin(6 * polar) * std::sin(8 * azimuth);
}

bool WriteBumpySphereStl(const std::string& path, int rings, int segments) {
  const double pi = std::numbers::pi;
  // The poles are one point each, whatever the azimuth.
  const auto at = [&](int ring, int segment) {
    if (ring == 0 || ring == rings) return Point{0, 0, ring == 0 ? 1.0f : -1.0f};
    return OnSphere(pi * ring / rings, 2 * pi * segment / segments);
  };
  const auto triangles = static_cast<uint32_t>(2 * segments * (rings - 1));
  std::vector<char> out(80, 0);
  out.resize(84);
  std::memcpy(out.data() + 80, &triangles, 4);
  out.reserve(84 + size_t{50} * triangles);
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const int k = (j + 1) % segments;
      // Ring i runs around +Z at polar angle pi i / rings: going down and then around is
      // anticlockwise seen from outside. The first and last rings are the poles.
      if (i < rings - 1) AddFacet(out, at(i, j), at(i + 1, j), at(i + 1, k));
      if (i > 0) AddFacet(out, at(i, j), at(i + 1, k), at(i, k));
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}
