// Reading a model with assimp: every mesh of the scene placed by its node's transform, its
// polygons triangulated and its vertices welded; points and lines counted and dropped. Runs in
// the child process.
#pragma once

#include <string>
#include <vector>

#include "tools/model.h"

// Reads the model at `path`, through its symbolic links from its own folder, which with the
// `allowed` folders holds every file the model may name. The text formats of text_vertices.h
// have their coordinates read in double (unless `exact` is false: as assimp reads them, in
// single precision); the rest as assimp reads them. Throws Failure when assimp refuses the file
// or the scene holds invalid faces, or the model names a file it may not read.
Model ImportScene(const std::string& path, const std::vector<std::string>& allowed = {},
                  bool exact = true);

// Reads a model from its bytes (standard input), its format told by them; it may name files
// below the `allowed` folders only, its coordinates read as ImportScene reads a file's. `name` is
// what the lines call it.
Model ImportBytes(const std::string& bytes, const std::string& name,
                  const std::vector<std::string>& allowed);
