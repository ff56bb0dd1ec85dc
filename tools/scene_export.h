// Writing a model with assimp's exporters: OBJ (without a material file), binary STL, binary
// PLY, glTF 2.0 (a .gltf with its .bin beside it) and binary glTF 2.0 (.glb).
#pragma once

#include <string>

#include "tools/model.h"
#include "tools/options.h"

// Writes the model to `path` in `format`; OBJ and glTF are turned to their Y-up convention.
// Throws Failure, naming `shownPath`, when the model does not fit the format's 32-bit numbers or
// the exporter fails.
void ExportScene(const Model& model, Format format, const std::string& path,
                 const std::string& shownPath);
