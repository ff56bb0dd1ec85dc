// A large model for the converter's tests and benchmark: a sphere with bumps, tessellated in
// `rings` rings of `segments` vertices between its poles, 2 x segments x (rings - 1) triangles
// in all, written as a binary STL (separate triangles, +Z up, anticlockwise seen from outside).
#pragma once

#include <string>

// The sphere's radius in the direction of the polar angle (from +Z) and the azimuth: 1 with
// bumps of a tenth.
double BumpyRadius(double polar, double azimuth);

// False when the file cannot be written.
bool WriteBumpySphereStl(const std::string& path, int rings, int segments);
