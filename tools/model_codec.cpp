// Both ends are the same program on the same machine: counts and values go in their native
// layout, each array after its length.
#include "tools/model_codec.h"

#include <cstring>
#include <type_traits>

namespace {

// An empty vector's data() may be null, so a size of 0 never reaches append.
void Put(std::string& out, const void* data, size_t size) {
  if (size > 0) out.append(static_cast<const char*>(data), size);
}

template <typename T>
void PutValue(std::string& out, const T& value) {
  // The object goes as its bytes lie in memory; a std::string here would go as a pointer that
  // means nothing in the other process, so such types fail to compile.
  static_assert(std::is_trivially_copyable_v<T>);
  Put(out, &value, sizeof value);
}

template <typename T>
void PutArray(std::string& out, const std::vector<T>& items) {
  PutValue(out, static_cast<uint64_t>(items.size()));
  Put(out, items.data(), items.size() * sizeof(T));
}

void PutString(std::string& out, const std::string& text) {
  PutArray(out, std::vector<char>(text.begin(), text.end()));
}

// A cursor over a string that it does not own and that must outlive it. `at` never passes
// bytes.size(), on which the subtractions below rely.
struct Reader {
  const std::string& bytes;
  size_t at = 0;

  bool Read(void* data, size_t size) {
    // Subtracting avoids at + size, which could wrap round for a huge size.
    if (size > bytes.size() - at) return false;
    if (size > 0) std::memcpy(data, bytes.data() + at, size);
    at += size;
    return true;
  }
  template <typename T>
  bool Value(T& value) {
    return Read(&value, sizeof value);
  }
  template <typename T>
  bool Array(std::vector<T>& items) {
    uint64_t count = 0;
    // The count is held against the bytes left before resize asks for memory: with 20 bytes left
    // and items of 4, a count of 5 passes and 6 fails. Dividing keeps count * sizeof(T) from
    // overflowing.
    if (!Value(count) || count > (bytes.size() - at) / sizeof(T)) return false;
    items.resize(count);
    return Read(items.data(), count * sizeof(T));
  }
  bool String(std::string& text) {
    std::vector<char> chars;
    if (!Array(chars)) return false;
    text.assign(chars.begin(), chars.end());
    return true;
  }
};

}  // namespace

std::string EncodeModel(const Model& model) {
  std::string out;
  // Only an estimate, to spare reallocations while appending; out still grows when it falls short.
  size_t size = 1024;
  for (const MeshPart& part : model.parts) {
    size += 64 + part.name.size() + part.vertices.size() * sizeof(Position) +
            part.indices.size() * sizeof(uint32_t);
  }
  out.reserve(size);
  // Nothing in the bytes names a field, so DecodeModel must read the same types in this same
  // order.
  PutString(out, model.facts.format);
  PutValue(out, model.facts.upAxis);
  PutValue(out, model.facts.upAxisSign);
  PutValue(out, model.facts.turnUndone);
  PutValue(out, model.facts.exact);
  PutValue(out, model.facts.readVertices);
  PutValue(out, model.facts.droppedPoints);
  PutValue(out, model.facts.droppedLines);
  PutValue(out, static_cast<uint64_t>(model.facts.notes.size()));
  for (const std::string& note : model.facts.notes) PutString(out, note);
  PutValue(out, static_cast<uint64_t>(model.parts.size()));
  for (const MeshPart& part : model.parts) {
    PutString(out, part.name);
    PutArray(out, part.vertices);
    PutArray(out, part.indices);
  }
  return out;
}

// Fills `model` as it goes, so after false it may hold part of the data and must not be used.
bool DecodeModel(const std::string& bytes, Model& model) {
  Reader in{bytes};
  uint64_t parts = 0, notes = 0;
  if (!in.String(model.facts.format) || !in.Value(model.facts.upAxis) ||
      !in.Value(model.facts.upAxisSign) || !in.Value(model.facts.turnUndone) ||
      !in.Value(model.facts.exact) || !in.Value(model.facts.readVertices) ||
      !in.Value(model.facts.droppedPoints) || !in.Value(model.facts.droppedLines) ||
      !in.Value(notes)) {
    return false;
  }
  model.facts.notes.clear();
  // Nothing is reserved from the count: each round takes at least the 8 bytes of a length or
  // fails, so a false count ends with the bytes.
  for (uint64_t i = 0; i < notes; ++i) {
    std::string note;
    if (!in.String(note)) return false;
    model.facts.notes.push_back(std::move(note));
  }
  if (!in.Value(parts)) return false;
  model.parts.clear();
  for (uint64_t i = 0; i < parts; ++i) {
    MeshPart part;
    if (!in.String(part.name) || !in.Array(part.vertices) || !in.Array(part.indices)) return false;
    model.parts.push_back(std::move(part));
  }
  return in.at == bytes.size();
}
