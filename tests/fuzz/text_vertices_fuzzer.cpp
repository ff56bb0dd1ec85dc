// Feeds arbitrary bytes to the tagging of the text formats' vertices (tools/text_vertices.h) in
// each format: it must never read outside the text, and wherever it tags one, tagging the tagged
// text again gives the same text, each vertex's position its own tag: the tags stand exactly
// where the coordinates were, and nothing else moved.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tools/text_vertices.h"

namespace {

constexpr double TagBase = 16777216;

void ExpectTagsAgain(const TaggedText& tagged, TextFormat format) {
  const std::optional<TaggedText> again = TagVertices(tagged.text, format);
  if (!again || again->text != tagged.text || again->positions.size() != tagged.positions.size()) {
    std::abort();
  }
  for (size_t k = 0; k < again->positions.size(); ++k) {
    const Position& tag = again->positions[k];
    const auto number = static_cast<double>(k);
    if (tag.x != std::fmod(number, TagBase) || tag.y != std::floor(number / TagBase) ||
        tag.z != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const TextFormat format :
       {TextFormat::Obj, TextFormat::Stl, TextFormat::Ply, TextFormat::Off}) {
    if (const std::optional<TaggedText> tagged = TagVertices(text, format)) {
      ExpectTagsAgain(*tagged, format);
    }
  }
  return 0;
}
