// Coordinates are written with six decimals, as 3D Studio prints them, or the block's own
// number of them; a value that would print as -0.000000 prints as 0.000000. Every face line is
// followed by its smoothing line, so the last face is never the file's last line, which the loader
// does not use.
#include "mesh/asc_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Coordinate(double v, int decimals) {
  char text[AscMaxLineLength + 64];
  const double zero = 0.5 * std::pow(10.0, -decimals);
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v) < zero ? 0.0 : v);
  return text;
}

std::string VertexLine(size_t number, const AscVertex& v, int decimals) {
  return "Vertex " + std::to_string(number) + ":  X:" + Coordinate(v.x, decimals) +
         "     Y:" + Coordinate(v.y, decimals) + "     Z:" + Coordinate(v.z, decimals) + "\r\n";
}

void AppendBlock(std::string& out, const AscBlock& block) {
  out += "\r\nNamed object: \"" + block.name + "\"\r\n";
  out += Format("Tri-mesh, Vertices: %zu     Faces: %zu\r\n", block.vertices.size(),
                block.faces.size());
  out += "Vertex list:\r\n";
  for (size_t i = 0; i < block.vertices.size(); ++i) {
    out += VertexLine(i, block.vertices[i], block.decimals);
  }
  out += "Face list:\r\n";
  for (size_t i = 0; i < block.faces.size(); ++i) {
    const AscFace& f = block.faces[i];
    out += Format("Face %zu:    A:%d B:%d C:%d AB:%d BC:%d CA:%d\r\n", i, f.a, f.b, f.c, f.ab, f.bc,
                  f.ca);
    out += "Smoothing:  1\r\n";
  }
}

}  // namespace

size_t AscLongestLine(const AscBlock& block) {
  size_t longest = block.name.size() + 17;  // the Named object line, without its line end
  for (size_t i = 0; i < block.vertices.size(); ++i) {
    longest = std::max(longest, VertexLine(i, block.vertices[i], block.decimals).size() - 2);
  }
  return longest;
}

std::string AscText(const std::vector<AscBlock>& blocks) {
  std::string out = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n";
  for (const AscBlock& block : blocks) AppendBlock(out, block);
  return out;
}
