// The .asc loader. A file holds blocks, each a Tri-mesh line with the vertex and face counts, a
// vertex heading and the Vertex lines, a face heading and the Face lines:
//
//   Tri-mesh, Vertices: 4     Faces: 2
//   Vertex list:
//   Vertex 0:  X:0  Y:0  Z:0
//   ...
//   Face list:
//   Face 0:    A:0 B:1 C:2
//
// Fields are found by cutting a line at its colons; the words before the colons are ignored.
// Vertex numbers count from 0 within their block. A missing colon, like the end of the file,
// ends the whole load and keeps what was read before it.
#include "mesh/asc_loader.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "mesh/asc_text.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/host/decimal.h"
#include "pc/host/trap_guard.h"

namespace asc_text {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips the digits from position at; true when there was at least one.
bool SkipDigits(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

void SkipSign(std::string_view text, size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}

// [+|-] digits [. digits] [(E|e) [+|-] digits], and nothing else: "1." and ".5" are not numbers.
bool IsDecimalNumber(std::string_view token) {
  size_t at = 0;
  SkipSign(token, at);
  if (!SkipDigits(token, at)) return false;
  if (at < token.size() && token[at] == '.') {
    ++at;
    if (!SkipDigits(token, at)) return false;
  }
  if (at < token.size() && (token[at] == 'E' || token[at] == 'e')) {
    ++at;
    SkipSign(token, at);
    if (!SkipDigits(token, at)) return false;
  }
  return at == token.size();
}

// The nearest double to a valid decimal token, correctly rounded. The conversion runs in the C
// locale, so a host locale with a decimal comma cannot change it, and as host code, with the
// floating-point traps masked. Tokens come from lines of at most 255 characters; a longer one
// reads as 0.0.
double ConvertDecimal(std::string_view token) {
  const PcTrapGuard guard;
  char text[PcMaxLineLength + 1];
  if (token.size() >= sizeof text) return 0.0;
  token.copy(text, token.size());
  text[token.size()] = '\0';
  return PcHostDecimalToDouble(text);
}

// The exact powers of ten of a double.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPower = 22;
constexpr int MaxExactDigits = 15;  // below 2^53, so the digits form an exact double

// The exponent after E, saturated far beyond any power a double can reach.
int ExponentOf(std::string_view digits) {
  size_t at = 0;
  const bool negative = digits[0] == '-';
  SkipSign(digits, at);
  int exponent = 0;
  for (; at < digits.size() && exponent < 100000; ++at)
    exponent = exponent * 10 + (digits[at] - '0');
  return negative ? -exponent : exponent;
}

// The common case without the C library: a valid token of at most 15 significant digits whose
// power of ten is at most 22 in magnitude is an exact integer times or divided by an exact
// power of ten, and that one correctly rounded operation gives the nearest double. It can
// neither overflow nor underflow, so it runs with the traps as they are. False for any other
// token.
bool ConvertExactly(std::string_view token, double& value) {
  size_t at = 0;
  SkipSign(token, at);
  uint64_t digits = 0;
  int significant = 0;
  int exponent = 0;
  bool fraction = false;
  for (; at < token.size() && token[at] != 'E' && token[at] != 'e'; ++at) {
    if (token[at] == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exponent;
    if (digits == 0 && token[at] == '0') continue;  // a leading zero
    if (++significant > MaxExactDigits) return false;
    digits = digits * 10 + static_cast<uint64_t>(token[at] - '0');
  }
  if (at < token.size()) exponent += ExponentOf(token.substr(at + 1));
  const bool negative = token[0] == '-';
  if (digits == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (exponent < -MaxExactPower || exponent > MaxExactPower) return false;
  const auto exact = static_cast<double>(digits);
  value = exponent < 0 ? exact / PowersOfTen[-exponent] : exact * PowersOfTen[exponent];
  if (negative) value = -value;
  return true;
}

}  // namespace

bool StartsWith(std::string_view line, std::string_view keyword) {
  return line.starts_with(keyword);
}

bool CutAfterColon(std::string_view& line) {
  if (line.empty()) return true;
  const size_t colon = line.substr(0, line.size() - 1).find(':');
  if (colon == std::string_view::npos) return false;
  size_t at = colon + 1;
  while (at < line.size() && IsBlank(line[at])) ++at;
  line.remove_prefix(at);
  return true;
}

double ParseNumber(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view token = text.substr(0, end);
  if (!IsDecimalNumber(token)) return 0.0;
  double value = 0.0;
  if (ConvertExactly(token, value)) return value;
  value = ConvertDecimal(token);
  return std::isinf(value) ? 0.0 : value;
}

int32_t WholeNumber(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return Trunc(value);
}

}  // namespace asc_text

namespace {

using asc_text::CutAfterColon;
using asc_text::ParseNumber;
using asc_text::StartsWith;
using asc_text::WholeNumber;

PcTextFile ascFile;
char lineText[PcMaxLineLength];
std::string_view line;  // the line last read, as cut so far

// Reads lines until one begins with the keyword. False when the file ends first: the line
// read when the end is reached is not examined, so the last line of a file is never used.
bool SearchFor(std::string_view keyword) {
  do {
    line = std::string_view(lineText, PcTextReadLine(ascFile, lineText));
    if (PcTextEof(ascFile)) return false;
  } while (!StartsWith(line, keyword));
  return true;
}

// Cuts the line `cuts` times and reads the number then at its start; false when a cut finds
// no colon.
bool ReadField(int cuts, double& value) {
  for (int i = 0; i < cuts; ++i) {
    if (!CutAfterColon(line)) return false;
  }
  value = ParseNumber(line);
  return true;
}

// The low 16 bits of a whole number, as a count.
int16_t Count16(double value) {
  return static_cast<int16_t>(WholeNumber(value));
}

// A face's vertex number: the block's base plus the file's 0-based number plus 1, summed in 32
// bits and kept in 16.
int16_t VertexNumber(int16_t indexBase, double value) {
  return static_cast<int16_t>(static_cast<uint32_t>(indexBase) +
                              static_cast<uint32_t>(WholeNumber(value)) + 1u);
}

bool ReadVertex(MeshObject& mesh) {
  double x = 0;
  double y = 0;
  double z = 0;
  if (!SearchFor("Vertex")) return false;
  if (!ReadField(2, x) || !ReadField(1, y) || !ReadField(1, z)) return false;
  AddVertex(mesh, x, y, z);
  return true;
}

bool ReadFace(MeshObject& mesh, bool reverse, int16_t indexBase) {
  double a = 0;
  double b = 0;
  double c = 0;
  if (!SearchFor("Face")) return false;
  if (!ReadField(2, a) || !ReadField(1, b) || !ReadField(1, c)) return false;
  if (reverse) std::swap(a, c);
  FaceRec face;
  ClearFace(face);
  AddIndex(face, VertexNumber(indexBase, a));
  AddIndex(face, VertexNumber(indexBase, b));
  AddIndex(face, VertexNumber(indexBase, c));
  AddFace(mesh, face);
  return true;
}

// Reads one block into the mesh; false when the load ends inside it. Vertex numbers of later
// blocks are offset by the declared vertex count, however many vertices were stored.
bool ReadBlock(MeshObject& mesh, bool reverse, int16_t& indexBase) {
  double declaredVertices = 0;
  double declaredFaces = 0;
  if (!SearchFor("Tri-mesh")) return false;
  if (!ReadField(1, declaredVertices) || !ReadField(1, declaredFaces)) return false;
  const int16_t vertexCount = Count16(declaredVertices);
  const int16_t faceCount = Count16(declaredFaces);
  if (!SearchFor("Vertex")) return false;
  for (int i = 0; i < vertexCount; ++i) {
    if (!ReadVertex(mesh)) return false;
  }
  if (!SearchFor("Face")) return false;
  for (int i = 0; i < faceCount; ++i) {
    if (!ReadFace(mesh, reverse, indexBase)) return false;
  }
  indexBase = static_cast<int16_t>(indexBase + vertexCount);
  return true;
}

bool NamesLoadedVertices(const FaceRec& face, int16_t vertexCount) {
  for (int i = 1; i <= face.count; ++i) {
    if (face.idx[i] < 1 || face.idx[i] > vertexCount) return false;
  }
  return true;
}

// Faces naming a vertex that was never stored (a wrong number in the file, or a vertex beyond
// the capacity) are dropped; the others keep their order.
void DropFacesOutsideMesh(MeshObject& mesh) {
  int16_t kept = 0;
  for (int i = 1; i <= mesh.faceCount; ++i) {
    if (NamesLoadedVertices(mesh.faces[i], mesh.vertexCount)) mesh.faces[++kept] = mesh.faces[i];
  }
  mesh.faceCount = kept;
}

}  // namespace

void LoadAsc(const char* fileName, MeshObject& mesh, bool reverse) {
  InitMesh(mesh);
  int16_t indexBase = 0;
  PcTextOpen(ascFile, fileName);
  while (!PcTextEof(ascFile) && ReadBlock(mesh, reverse, indexBase)) {
  }
  PcTextClose(ascFile);
  DropFacesOutsideMesh(mesh);
  ComputeNormals(mesh);
}
