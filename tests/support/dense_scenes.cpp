#include "tests/support/dense_scenes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

struct Point {
  double x, y, z;
};

// Numbers from 0 to 1, the same for the same seed.
class Random {
 public:
  explicit Random(uint32_t seed) : seed_(seed) {}
  double Next() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return (seed_ >> 8) / 16777216.0;
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }

 private:
  uint32_t seed_;
};

// An OBJ being written: its objects, and the vertices so far, by which faces count.
struct Obj {
  std::string text;
  int vertices = 0;

  void Object(const std::string& name) { text += "o " + name + "\n"; }
  void Vertex(const Point& p) {
    text +=
        "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    ++vertices;
  }
  // A face over vertices counted from `first`, the first of the object's.
  void Face(int first, int a, int b, int c) {
    text += "f " + std::to_string(first + a) + " " + std::to_string(first + b) + " " +
            std::to_string(first + c) + "\n";
  }
};

// An ellipsoid of `segments` around its vertical axis and `bands` from pole to pole,
// 2 x segments x (bands - 1) faces, anticlockwise seen from outside; `bump` raises its surface
// in waves of that share of its radius.
void AddEllipsoid(Obj& obj, const std::string& name, const Point& centre, const Point& radii,
                  int segments, int bands, double bump) {
  obj.Object(name);
  const int first = obj.vertices + 1;
  const double pi = std::numbers::pi;
  const auto at = [&](double polar, double azimuth) {
    const double r = 1 + bump * std::sin(3 * polar) * std::sin(5 * azimuth);
    // Y is up; x, y, z take the turn of a Z-up sphere's y, z, x, so the faces keep their way.
    return Point{centre.x + radii.x * r * std::sin(polar) * std::sin(azimuth),
                 centre.y + radii.y * r * std::cos(polar),
                 centre.z + radii.z * r * std::sin(polar) * std::cos(azimuth)};
  };
  obj.Vertex(at(0, 0));
  for (int band = 1; band < bands; ++band) {
    for (int s = 0; s < segments; ++s) obj.Vertex(at(pi * band / bands, 2 * pi * s / segments));
  }
  obj.Vertex(at(pi, 0));
  const int last = 1 + (bands - 1) * segments;
  const auto ring = [&](int band, int s) { return 1 + (band - 1) * segments + s % segments; };
  for (int s = 0; s < segments; ++s) {
    obj.Face(first, 0, ring(1, s), ring(1, s + 1));
    for (int band = 1; band + 1 < bands; ++band) {
      obj.Face(first, ring(band, s), ring(band + 1, s), ring(band + 1, s + 1));
      obj.Face(first, ring(band, s), ring(band + 1, s + 1), ring(band, s + 1));
    }
    obj.Face(first, ring(bands - 1, s), last, ring(bands - 1, s + 1));
  }
}

// A box from `low` to `high`, 12 faces, anticlockwise seen from outside.
void AddBox(Obj& obj, const std::string& name, const Point& low, const Point& high) {
  obj.Object(name);
  const int first = obj.vertices + 1;
  for (int i = 0; i < 8; ++i) {
    obj.Vertex({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
  }
  const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : quads) {
    obj.Face(first, q[0], q[1], q[2]);
    obj.Face(first, q[2], q[3], q[0]);
  }
}

// `count` pebbles lying on the ground (y = 0) over the square of `side` about the origin.
void AddPebbles(Obj& obj, Random& random, int count, double side, double least, double most) {
  for (int n = 0; n < count; ++n) {
    const double x = random.Between(-side / 2, side / 2), z = random.Between(-side / 2, side / 2);
    const double rx = random.Between(least, most), rz = random.Between(least, most);
    const double ry = random.Between(least / 2, most / 2);
    AddEllipsoid(obj, "pebble" + std::to_string(n), {x, ry, z}, {rx, ry, rz}, 8, 6, 0);
  }
}

}  // namespace

std::string EllipsoidCloudObj(int count) {
  Obj obj;
  Random random(2027);
  for (int n = 0; n < count; ++n) {
    const Point centre = {random.Between(0, 20), random.Between(0, 20), random.Between(0, 20)};
    const Point radii = {random.Between(0.2, 0.7), random.Between(0.2, 0.7),
                         random.Between(0.2, 0.7)};
    AddEllipsoid(obj, "ellipsoid" + std::to_string(n), centre, radii, 10, 11, 0);
  }
  return obj.text;
}

std::string CubeCloudObj(int count) {
  Obj obj;
  Random random(12345);
  for (int n = 0; n < count; ++n) {
    const Point low = {random.Between(0, 20), random.Between(0, 20), random.Between(0, 20)};
    const double side = random.Between(0.2, 0.6);
    AddBox(obj, "speck" + std::to_string(n), low, {low.x + side, low.y + side, low.z + side});
  }
  return obj.text;
}

std::string PebbleFloorObj(int count) {
  Obj obj;
  Random random(7);
  AddBox(obj, "floor", {-20, -0.2, -20}, {20, 0, 20});
  AddPebbles(obj, random, count, 40, 0.2, 0.5);
  return obj.text;
}

std::string RocksAmongPebblesObj(int count) {
  Obj obj;
  Random random(99);
  AddBox(obj, "floor", {-7, -0.2, -7}, {7, 0, 7});
  for (int n = 0; n < 6; ++n) {
    const double angle = 2 * std::numbers::pi * n / 6, distance = random.Between(4, 9);
    const double r = random.Between(2, 3.5);
    AddEllipsoid(obj, "rock" + std::to_string(n),
                 {distance * std::cos(angle), 0.5 * r, distance * std::sin(angle)},
                 {r, 0.7 * r, r * random.Between(0.7, 1)}, 24, 21, 0.15);
  }
  // Heaps of a hundred pebbles, 3 across and up to 1.2 high, over a field of 40 x 40.
  constexpr int PerHeap = 100;
  constexpr double HeapRadius = 1.5, HeapHeight = 1.2;
  Point heap{0, 0, 0};
  for (int n = 0; n < count; ++n) {
    if (n % PerHeap == 0) heap = {random.Between(-20, 20), 0, random.Between(-20, 20)};
    const double d = HeapRadius * std::sqrt(random.Next()),
                 angle = 2 * std::numbers::pi * random.Next();
    const double rx = random.Between(0.15, 0.35), rz = random.Between(0.15, 0.35),
                 ry = random.Between(0.08, 0.18);
    const double y = ry + HeapHeight * (1 - d / HeapRadius) * random.Next();
    AddEllipsoid(obj, "pebble" + std::to_string(n),
                 {heap.x + d * std::cos(angle), y, heap.z + d * std::sin(angle)}, {rx, ry, rz}, 8,
                 6, 0);
  }
  return obj.text;
}
