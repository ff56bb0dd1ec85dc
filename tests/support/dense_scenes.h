// Scenes of thousands of objects, far more than the programs' capacity keeps, for the
// converter's tests and its offline search of the best fit: each a Wavefront OBJ text, Y-up,
// every object its own ("o"), made from a fixed seed so that it is the same every time.
#pragma once

#include <string>

// `count` ellipsoids of 200 faces, up to 1.2 across, scattered through a cube of side 20.
std::string EllipsoidCloudObj(int count);

// `count` small cubes (0.2 to 0.6 on a side, 12 faces each) scattered through a cube of side 20.
std::string CubeCloudObj(int count);

// A floor 40 x 40 (a thin box) with `count` pebbles of 80 faces lying on it, spread over all of
// it: the floor fills most of the picture.
std::string PebbleFloorObj(int count);

// Six rocks, 4 to 7 across, of 960 faces each, on a floor 14 x 14 at the middle of a field
// 40 x 40 where `count` pebbles of 80 faces lie in heaps of a hundred: the rocks and the floor
// make most of the picture, the heaps, far more faces than the capacity holds, the rest.
std::string RocksAmongPebblesObj(int count);
