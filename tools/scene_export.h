// Writing a model: OBJ (without a material file) and binary PLY directly; binary STL, glTF 2.0
// (a .gltf with its .bin beside it) and binary glTF 2.0 (.glb) with assimp's exporters, each
// object its own mesh and node with its name.
#pragma once

#include <string>

#include "tools/model.h"
#include "tools/options.h"

// Writes the model to `path` in `format`; OBJ and glTF are turned to their Y-up convention.
// Throws Failure, naming `shownPath`, when the model does not fit the format's 32-bit numbers or
// the exporter fails.
void ExportScene(const Model& model, Format format, const std::string& path,
                 const std::string& shownPath);

// The names under which a .gltf and its buffer are written beside `path` before they are
// renamed to its own.
inline constexpr const char* GltfWorkName = "model.gltf";
inline constexpr const char* GltfWorkBuffer = "model.bin";

// The name of a .gltf's buffer file beside it: X.bin for X.gltf.
std::string BufferName(const std::string& gltf);

// `name` as a URI reference: every byte but letters, digits and "-._~" as %XX.
std::string PercentEncoded(const std::string& name);

// The .gltf at `gltf` names `bin` (its buffer name, percent-encoded) as its buffer: the .bin is
// its own, from an earlier conversion, and goes with it.
bool NamesAsBuffer(const std::string& gltf, const std::string& bin);
