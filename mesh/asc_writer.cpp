// Coordinates are written with six decimals, as 3D Studio prints them, or the block's own
// number of them, or exactly; a value that would print as -0.000000 prints as 0.000000. Every face
// line is followed by its smoothing line, so the last face is never the file's last line, which the
// loader does not use.
#include "mesh/asc_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Coordinate(double v, const AscBlock& block) {
  char text[AscMaxLineLength + 64];
  if (block.exact) {
    const auto written = std::to_chars(text, text + sizeof text, v == 0 ? 0.0 : v);
    return {text, written.ptr};
  }
  const double zero = 0.5 * std::pow(10.0, -block.decimals);
  std::snprintf(text, sizeof text, "%.*f", block.decimals, std::fabs(v) < zero ? 0.0 : v);
  return text;
}

std::string VertexLine(size_t number, const AscVertex& v, const AscBlock& block) {
  return "Vertex " + std::to_string(number) + ":  X:" + Coordinate(v.x, block) +
         "     Y:" + Coordinate(v.y, block) + "     Z:" + Coordinate(v.z, block) + "\r\n";
}

void AppendBlock(std::string& out, const AscBlock& block) {
  out += "\r\nNamed object: \"" + block.name + "\"\r\n";
  out += Format("Tri-mesh, Vertices: %zu     Faces: %zu\r\n", block.vertices.size(),
                block.faces.size());
  out += "Vertex list:\r\n";
  for (size_t i = 0; i < block.vertices.size(); ++i) {
    out += VertexLine(i, block.vertices[i], block);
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
    longest = std::max(longest, VertexLine(i, block.vertices[i], block).size() - 2);
  }
  return longest;
}

bool AscKeepsVerticesApart(const AscBlock& block) {
  struct Written {
    std::string text;
    const AscVertex* vertex;
  };
  std::vector<Written> written;
  for (const AscVertex& v : block.vertices) {
    written.push_back(
        {Coordinate(v.x, block) + " " + Coordinate(v.y, block) + " " + Coordinate(v.z, block), &v});
  }
  std::sort(written.begin(), written.end(),
            [](const Written& a, const Written& b) { return a.text < b.text; });
  for (size_t i = 1; i < written.size(); ++i) {
    const AscVertex &a = *written[i - 1].vertex, &b = *written[i].vertex;
    const bool same = a.x == b.x && a.y == b.y && a.z == b.z;
    if (written[i - 1].text == written[i].text && !same) return false;
  }
  return true;
}

std::string AscText(const std::vector<AscBlock>& blocks) {
  std::string out = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n";
  for (const AscBlock& block : blocks) AppendBlock(out, block);
  return out;
}
