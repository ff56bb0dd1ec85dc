// The coordinates of the text formats (Wavefront OBJ, ASCII STL, ASCII PLY, OFF) read to the
// nearest double, for assimp, which holds them in single precision. Each vertex's numbers are
// replaced in the text by a tag, its own number written as small integers that a float holds
// exactly; assimp reads that text for the structure (objects, faces, points and lines, the files
// it names), and each vertex it gives back names by its tag the double position read here,
// however assimp reordered or copied the vertices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/model.h"

enum class TextFormat { Obj, Stl, Ply, Off };

// The format its extension names, where it is one of these (an STL or a PLY may still be
// binary, which the tagging then declines).
std::optional<TextFormat> TextFormatOfName(const std::string& path);

// The format assimp's importer of that name reads, where it is one of these.
std::optional<TextFormat> TextFormatOfImporter(const std::string& importer);

// The name of assimp's importer of the format.
const char* ImporterOf(TextFormat format);

// Whether a file that begins with `head` (its first few kilobytes) may be the format's text form:
// no NUL among them, an STL's "solid" first, a PLY's "format ascii"; so that a binary file is not
// read whole for nothing.
bool MayBeText(std::string_view head, TextFormat format);

struct TaggedText {
  std::string text;                 // the file, each vertex's coordinates replaced by its tag
  std::vector<Position> positions;  // by vertex number, each coordinate the nearest double
};

// Empty where the text is empty, is not the format's text form or holds anything of which it is
// not certain how assimp reads it (a line continued, a number assimp reads otherwise, a
// coordinate that is not a number): such a file is read by assimp alone.
std::optional<TaggedText> TagVertices(std::string_view text, TextFormat format);

// The vertex number that the tag assimp read as (x, y, z) stands for; empty when it is not a
// tag of a number below `count`.
std::optional<size_t> TagNumber(float x, float y, float z, size_t count);
