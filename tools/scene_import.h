// Reading a model with assimp: every mesh of the scene placed by its node's transform, its
// polygons triangulated and its vertices welded; points and lines counted and dropped. Runs in
// the child process.
#pragma once

#include <string>

#include "tools/model.h"

// Throws Failure when assimp refuses the file or the scene holds invalid faces.
Model ImportScene(const std::string& path);
