/*
 * Builds the whole contents of an OBJ or a PLY in one string, which the caller writes out. Both
 * walk the parts in order and shift each part's indices by the vertices of the parts before it,
 * since the two formats number vertices through the whole file, OBJ from 1 and PLY from 0. Only
 * the OBJ is turned to Y-up; the PLY keeps the model's axes.
 */
#include "tools/plain_export.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/up_axis.h"

namespace {

std::string Numbers(const char* tag, double x, double y, double z) {
  char line[96];
  // Adding 0.0 makes a negative zero a plain one, so that no "-0" is written. A number takes at
  // most 16 characters here, so three fit the buffer.
  std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g\n", tag, x + 0.0, y + 0.0, z + 0.0);
  return line;
}

// An object's name as one word of an OBJ line: blanks and controls become '_'.
std::string ObjName(const std::string& name, size_t number) {
  std::string word;
  for (const char c : name) word += static_cast<unsigned char>(c) <= ' ' ? '_' : c;
  return word.empty() ? "object" + std::to_string(number + 1) : word;
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);  // the machine's own order: little-endian on every target
}

}  // namespace

std::string ObjText(const Model& model) {
  std::string text = "# written by ascconv\n";
  size_t base = 1;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const MeshPart& part = model.parts[i];
    text += "o " + ObjName(part.name, i) + "\n";
    for (const Position& p : part.vertices) {
      const Position up = ZUpToYUp(p);
      text += Numbers("v", up.x, up.y, up.z);
    }
    for (size_t f = 0; f < part.FaceCount(); ++f) {
      text += "f";
      for (int k = 0; k < 3; ++k) text += " " + std::to_string(base + part.indices[f * 3 + k]);
      text += "\n";
    }
    // After a first part of 8 vertices base is 9, so the second part's index 0 is written as 9.
    base += part.vertices.size();
  }
  return text;
}

std::string PlyBytes(const Model& model) {
  std::string out = "ply\nformat binary_little_endian 1.0\ncomment written by ascconv\n";
  out += "element vertex " + std::to_string(model.VertexCount()) + "\n";
  out += "property float x\nproperty float y\nproperty float z\n";
  out += "element face " + std::to_string(model.FaceCount()) + "\n";
  out += "property list uchar int vertex_indices\nend_header\n";
  for (const MeshPart& part : model.parts) {
    for (const Position& p : part.vertices) {
      Put(out, static_cast<float>(p.x));
      Put(out, static_cast<float>(p.y));
      Put(out, static_cast<float>(p.z));
    }
  }
  int32_t base = 0;
  for (const MeshPart& part : model.parts) {
    for (size_t f = 0; f < part.FaceCount(); ++f) {
      Put(out, static_cast<uint8_t>(3));
      for (int k = 0; k < 3; ++k) Put(out, base + static_cast<int32_t>(part.indices[f * 3 + k]));
    }
    base += static_cast<int32_t>(part.vertices.size());
  }
  return out;
}
