// Writing a model: OBJ (without a material file) and binary PLY directly; binary STL, glTF 2.0
// (a .gltf with its .bin beside it) and binary glTF 2.0 (.glb) with assimp's exporters, each
// object its own mesh and node with its name.
#pragma once

#include <string>

#include "tools/model.h"
#include "tools/options.h"

// The bytes of an exported model: the file, and for a .gltf the buffer that goes beside it.
struct ExportedFiles {
  std::string model;
  std::string buffer;
};

// The model in `format`, for the file `path` (a .gltf names its buffer after it); OBJ and glTF
// are turned to their Y-up convention. Throws Failure, naming `path`, when the model does not
// fit the format's 32-bit numbers or the exporter fails.
ExportedFiles ExportScene(const Model& model, Format format, const std::string& path);

// The name of a .gltf's buffer file beside it: X.bin for X.gltf.
std::string BufferName(const std::string& gltf);

// `name` as a URI reference: every byte but letters, digits and "-._~" as %XX.
std::string PercentEncoded(const std::string& name);

// The .gltf at `gltf` names `bin` (its buffer name, percent-encoded) as its buffer: the .bin is
// its own, from an earlier conversion, and goes with it.
bool NamesAsBuffer(const std::string& gltf, const std::string& bin);
