// Each format is scanned for the numbers assimp takes as a vertex's coordinates, and nothing is
// tagged unless it is certain which they are: a file with anything else in their place is
// declined whole. Words are separated by blanks; a line ends in "\n" or "\r\n". The scanning
// takes time and memory in proportion to the text, whatever its counts claim.
#include "tools/text_vertices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Integers below it are exact in a float: a tag is (number mod TagBase, number / TagBase, 0).
constexpr uint64_t TagBase = uint64_t{1} << 24;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A stretch of the text and where it begins in it.
struct Piece {
  std::string_view text;
  size_t at = 0;

  size_t End() const { return at + text.size(); }
};

// The lines of the text, without their line ends.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  bool Next(Piece& line) {
    if (next_ >= text_.size()) return false;
    size_t end = text_.find('\n', next_);
    if (end == std::string_view::npos) end = text_.size();
    line = {text_.substr(next_, end - next_), next_};
    if (line.text.ends_with('\r')) line.text.remove_suffix(1);
    next_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t next_ = 0;
};

// The blank-separated words of a line.
class Words {
 public:
  explicit Words(const Piece& line) : line_(line) {}

  bool Next(Piece& word) {
    const std::string_view text = line_.text;
    while (next_ < text.size() && IsBlank(text[next_])) ++next_;
    if (next_ == text.size()) return false;
    const size_t start = next_;
    while (next_ < text.size() && !IsBlank(text[next_])) ++next_;
    word = {text.substr(start, next_ - start), line_.at + start};
    return true;
  }

 private:
  Piece line_;
  size_t next_ = 0;
};

// Text that every one of assimp's readers splits into the same lines and words: no NUL, form
// feed or vertical tab, and a carriage return only before a line feed.
bool IsPlainText(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\f' || c == '\v') return false;
    if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// An OBJ line that a backslash continues on the next.
bool HasContinuedLine(std::string_view text) {
  for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] == '\n' || text[at + 1] == '\r') return true;
  }
  return false;
}

// A number as the file writes it, to the nearest double; beyond a double's range, infinite or
// zero with its sign. It begins with a digit or a point, after a sign; `pointFirst` false where
// assimp does not take a point as a number's first character (OBJ counts such a word as no
// number). False unless the word is a number whole.
bool ReadNumber(std::string_view word, double& value, bool pointFirst = true) {
  std::string_view digits = word;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const size_t sign = digits.starts_with('-') && !word.starts_with('+') ? 1 : 0;
  if (sign >= digits.size()) return false;
  const char first = digits[sign];
  if (!IsDigit(first) && !(first == '.' && (pointFirst || sign > 0))) return false;
  const char* const end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: a long double tells which.
    long double wide = 0;
    const auto [wideStop, wideError] = std::from_chars(digits.data(), end, wide);
    if (wideError != std::errc()) return false;
    const double sized = std::fabs(wide) > 1 ? HUGE_VAL : 0.0;
    value = std::signbit(wide) ? -sized : sized;
    stop = wideStop;
  } else if (error != std::errc()) {
    return false;
  }
  return stop == end;
}

bool ReadCount(std::string_view word, uint64_t& count) {
  const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), count);
  return error == std::errc() && stop == word.data() + word.size();
}

// The tagged text as it is made: the original, with the words of each vertex's coordinates
// replaced by the three numbers of its tag.
class Tagger {
 public:
  explicit Tagger(std::string_view text) : text_(text) { tagged_.text.reserve(text.size()); }

  // `words` hold x, y and z, in any order along the text.
  void Tag(std::array<Piece, 3> words, const Position& position) {
    const uint64_t number = tagged_.positions.size();
    const uint64_t parts[3] = {number % TagBase, number / TagBase, 0};
    std::array<int, 3> order = {0, 1, 2};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return words[a].at < words[b].at; });
    for (const int k : order) {
      tagged_.text.append(text_.substr(copied_, words[k].at - copied_));
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, parts[k]);
      tagged_.text.append(digits, written.ptr);
      copied_ = words[k].End();
    }
    tagged_.positions.push_back(position);
  }

  // Replaces a word after the last one replaced.
  void Replace(const Piece& word, std::string_view by) {
    tagged_.text.append(text_.substr(copied_, word.at - copied_));
    tagged_.text.append(by);
    copied_ = word.End();
  }

  TaggedText Done() {
    tagged_.text.append(text_.substr(copied_));
    return std::move(tagged_);
  }

 private:
  std::string_view text_;
  size_t copied_ = 0;
  TaggedText tagged_;
};

// The next three words as a position; false where they are not three numbers.
bool ReadPosition(Words& words, std::array<Piece, 3>& pieces, Position& position,
                  bool pointFirst = true) {
  double xyz[3];
  for (int k = 0; k < 3; ++k) {
    if (!words.Next(pieces[k]) || !ReadNumber(pieces[k].text, xyz[k], pointFirst)) return false;
  }
  position = {xyz[0], xyz[1], xyz[2]};
  return true;
}

// Wavefront OBJ: a line "v x y z", "v x y z w" (the position x/w, y/w, z/w, which is read here
// and tagged with w 1) or "v x y z r g b" with a colour, after a byte order mark on the first
// line; a comment may follow. A "v" line of any other count declines the file, as does a weight
// 0 (which assimp refuses).
std::optional<TaggedText> TagObj(std::string_view text) {
  if (!IsPlainText(text) || HasContinuedLine(text)) return {};
  Tagger tagger(text);
  Lines lines(text);
  Piece line;
  for (bool first = true; lines.Next(line); first = false) {
    if (first && line.text.starts_with("\xEF\xBB\xBF")) line = {line.text.substr(3), line.at + 3};
    Words words(line);
    Piece word;
    if (!words.Next(word) || word.text != "v") continue;
    std::array<Piece, 3> xyz;
    Position position;
    if (!ReadPosition(words, xyz, position, false)) return {};
    Piece weight;
    double w = 1;
    size_t count = 3;
    for (double number = 0; words.Next(word) && !word.text.starts_with('#'); ++count) {
      if (!ReadNumber(word.text, number, false)) return {};
      if (count == 3) {
        weight = word;
        w = number;
      }
    }
    if (count != 3 && count != 4 && count != 6) return {};
    if (count == 4) {
      if (w == 0) return {};
      position = {position.x / w, position.y / w, position.z / w};
    }
    tagger.Tag(xyz, position);
    if (count == 4) tagger.Replace(weight, "1");
  }
  return tagger.Done();
}

// ASCII STL: the three numbers after each word "vertex", on its line. The three after "normal"
// must be numbers too, so that assimp's reading of them ends where the words do.
std::optional<TaggedText> TagStl(std::string_view text) {
  if (!MayBeText(text, TextFormat::Stl) || !IsPlainText(text)) return {};
  Tagger tagger(text);
  Lines lines(text);
  Piece line;
  while (lines.Next(line)) {
    Words words(line);
    Piece word;
    while (words.Next(word)) {
      if (word.text != "vertex" && word.text != "normal") continue;
      std::array<Piece, 3> xyz;
      Position position;
      if (!ReadPosition(words, xyz, position)) return {};
      if (word.text == "vertex") tagger.Tag(xyz, position);
    }
  }
  return tagger.Done();
}

// The words of a line, at most `most` of them (one more tells there were more).
std::vector<Piece> WordsOf(const Piece& line, size_t most = 8) {
  std::vector<Piece> found;
  Words words(line);
  Piece word;
  while (found.size() <= most && words.Next(word)) found.push_back(word);
  return found;
}

bool IsFloatType(std::string_view type) {
  return type == "float" || type == "float32" || type == "double" || type == "float64";
}

// What an ASCII PLY's header says of its vertices: they come first, one a line of `properties`
// numbers, x, y and z among them (in floating point) at `xyz`.
struct PlyVertices {
  uint64_t count = 0;
  size_t properties = 0;
  std::array<size_t, 3> xyz = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

// Reads the header up to its "end_header" line; false where it is not the header of an ASCII
// PLY whose first element is its only "vertex" one, of scalar properties.
bool ReadPlyHeader(Lines& lines, PlyVertices& vertices) {
  constexpr std::string_view Axes[3] = {"x", "y", "z"};
  Piece line;
  if (!lines.Next(line) || line.text != "ply") return false;
  bool ascii = false;
  size_t elements = 0;
  for (;;) {
    if (!lines.Next(line)) return false;
    const std::vector<Piece> words = WordsOf(line);
    if (words.empty()) return false;
    const std::string_view key = words[0].text;
    if (key == "end_header") break;
    if (key == "comment" || (key == "obj_info" && elements == 0)) continue;
    if (key == "format") {
      ascii = words.size() >= 2 && words[1].text == "ascii";
    } else if (key == "element" && words.size() == 3) {
      ++elements;
      if ((words[1].text == "vertex") != (elements == 1)) return false;
      if (elements == 1 && !ReadCount(words[2].text, vertices.count)) return false;
    } else if (key == "property" && elements > 1) {
      continue;  // another element's
    } else if (key == "property" && elements == 1 && words.size() == 3) {
      for (size_t k = 0; k < 3; ++k) {
        if (words[2].text != Axes[k]) continue;
        if (vertices.xyz[k] != SIZE_MAX || !IsFloatType(words[1].text)) return false;
        vertices.xyz[k] = vertices.properties;
      }
      ++vertices.properties;
    } else if (elements > 0 || key == "property" || key == "element") {
      return false;  // a list among the vertex's properties, or a line that may end them
    }                // else a line of text before the elements, which assimp passes over
  }
  return ascii && std::none_of(vertices.xyz.begin(), vertices.xyz.end(),
                               [](size_t at) { return at == SIZE_MAX; });
}

// ASCII PLY: the first element's lines, x, y and z where its header says.
std::optional<TaggedText> TagPly(std::string_view text) {
  if (!IsPlainText(text)) return {};
  Lines lines(text);
  PlyVertices vertices;
  if (!ReadPlyHeader(lines, vertices)) return {};
  Tagger tagger(text);
  Piece line;
  for (uint64_t v = 0; v < vertices.count; ++v) {
    if (!lines.Next(line)) return {};
    Words words(line);
    std::array<Piece, 3> xyz;
    double coordinates[3] = {};
    Piece word;
    size_t count = 0;
    for (; words.Next(word); ++count) {
      for (size_t k = 0; k < 3; ++k) {
        if (vertices.xyz[k] != count) continue;
        if (!ReadNumber(word.text, coordinates[k])) return {};
        xyz[k] = word;
      }
    }
    if (count != vertices.properties) return {};
    tagger.Tag(xyz, {coordinates[0], coordinates[1], coordinates[2]});
  }
  return tagger.Done();
}

// A line that holds nothing or a comment.
bool IsEmptyOrComment(const Piece& line) {
  Words words(line);
  Piece word;
  return !words.Next(word) || word.text.starts_with('#');
}

// OFF: a line "OFF", a line of the counts of vertices, faces and edges, and a line for each
// vertex beginning with its three numbers; empty and comment lines only before the vertices.
std::optional<TaggedText> TagOff(std::string_view text) {
  if (!IsPlainText(text)) return {};
  Lines lines(text);
  Piece line;
  const auto nextMeaningful = [&] {
    while (lines.Next(line)) {
      if (!IsEmptyOrComment(line)) return true;
    }
    return false;
  };
  if (!nextMeaningful() || WordsOf(line).size() != 1 || WordsOf(line)[0].text != "OFF") return {};
  if (!nextMeaningful()) return {};
  const std::vector<Piece> counts = WordsOf(line);
  uint64_t count = 0, ignored = 0;
  if (counts.size() != 3 || !ReadCount(counts[0].text, count) ||
      !ReadCount(counts[1].text, ignored) || !ReadCount(counts[2].text, ignored)) {
    return {};
  }
  Tagger tagger(text);
  for (uint64_t v = 0; v < count; ++v) {
    if (v == 0 ? !nextMeaningful() : !lines.Next(line)) return {};
    Words words(line);
    std::array<Piece, 3> xyz;
    Position position;
    if (!ReadPosition(words, xyz, position)) return {};
    tagger.Tag(xyz, position);
  }
  return tagger.Done();
}

}  // namespace

std::optional<TextFormat> TextFormatOfName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".obj") return TextFormat::Obj;
  if (extension == ".stl") return TextFormat::Stl;
  if (extension == ".ply") return TextFormat::Ply;
  if (extension == ".off") return TextFormat::Off;
  return {};
}

const char* ImporterOf(TextFormat format) {
  switch (format) {
    case TextFormat::Obj:
      return "Wavefront Object Importer";
    case TextFormat::Stl:
      return "Stereolithography (STL) Importer";
    case TextFormat::Ply:
      return "Stanford Polygon Library (PLY) Importer";
    case TextFormat::Off:
      break;
  }
  return "OFF Importer";
}

std::optional<TextFormat> TextFormatOfImporter(const std::string& importer) {
  for (const TextFormat format :
       {TextFormat::Obj, TextFormat::Stl, TextFormat::Ply, TextFormat::Off}) {
    if (importer == ImporterOf(format)) return format;
  }
  return {};
}

bool MayBeText(std::string_view head, TextFormat format) {
  if (head.find('\0') != std::string_view::npos) return false;
  const size_t start = head.find_first_not_of(" \t\r\n");
  if (format == TextFormat::Stl)
    return start != std::string_view::npos && head.substr(start, 5) == "solid";
  if (format == TextFormat::Ply) return head.find("\nformat ascii") != std::string_view::npos;
  return true;
}

std::optional<TaggedText> TagVertices(std::string_view text, TextFormat format) {
  if (text.empty()) return {};
  switch (format) {
    case TextFormat::Obj:
      return TagObj(text);
    case TextFormat::Stl:
      return TagStl(text);
    case TextFormat::Ply:
      return TagPly(text);
    case TextFormat::Off:
      break;
  }
  return TagOff(text);
}

std::optional<size_t> TagNumber(float x, float y, float z, size_t count) {
  const auto whole = [](float value) {
    return value >= 0 && value < static_cast<float>(TagBase) && value == std::floor(value);
  };
  if (!whole(x) || !whole(y) || z != 0) return {};
  const uint64_t number = static_cast<uint64_t>(y) * TagBase + static_cast<uint64_t>(x);
  if (number >= count) return {};
  return static_cast<size_t>(number);
}
