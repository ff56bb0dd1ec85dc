// The manual pages: they render without a warning, they name every setting and option that the
// programs accept, and every setting they show is one the programs accept. What the programs
// accept is read from their sources, so a setting, a value or an option added there fails here
// until its page tells of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

struct Page {
  const char* name;
  const char* sources;  // the directory of the sources of the program it describes
};

const Page PolivistaPage = {"polivista.6", PC_SOURCES_DIR};
const Page AscconvPage = {"ascconv.1", TOOLS_SOURCES_DIR};

std::string PagePath(const Page& page) {
  return std::string(PAGES_DIR) + "/" + page.name;
}

std::vector<std::string> RoffEnv() {
  return {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "MANROFFSEQ=", "MANWIDTH=80"};
}

RunResult RunTool(const std::string& tool, const std::vector<std::string>& args) {
  RunOptions options;
  options.env = RoffEnv();
  options.hostTool = true;
  return Run(tool, args, {}, options);
}

// The page as plain text, unhyphenated, each paragraph on one line, with minus signs and
// hyphens as the ASCII hyphen-minus.
std::string Rendered(const Page& page) {
  const RunResult result =
      RunTool(GROFF_PATH, {"-man", "-Tutf8", "-rLL=5000n", "-rHY=0", "-P-cbou", PagePath(page)});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string text = result.out;
  for (const std::string dash : {"\u2212", "\u2010"}) {
    size_t at = 0;
    while ((at = text.find(dash, at)) != std::string::npos) text.replace(at, dash.size(), "-");
  }
  return text;
}

// C++ source without its comments; string and character literals kept whole.
std::string WithoutComments(const std::string& source) {
  std::string code;
  size_t i = 0;
  while (i < source.size()) {
    if (source.compare(i, 2, "//") == 0) {
      i = std::min(source.find('\n', i), source.size());
    } else if (source.compare(i, 2, "/*") == 0) {
      i = std::min(source.find("*/", i + 2), source.size() - 2) + 2;
    } else if (source[i] == '"' || source[i] == '\'') {
      size_t end = i + 1;
      while (end < source.size() && source[end] != source[i]) end += source[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, source.size());
      code += source.substr(i, end - i);
      i = end;
    } else {
      code += source[i++];
    }
  }
  return code;
}

struct SourceFile {
  std::string name;
  std::string code;  // without comments
};

std::vector<SourceFile> SourcesIn(const std::string& directory) {
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string extension = entry.path().extension();
    if (extension == ".cpp" || extension == ".h") {
      files.push_back({entry.path().string(), WithoutComments(ReadFile(entry.path()))});
    }
  }
  return files;
}

// The first group of every match of `pattern` in `text`.
std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex regex(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), regex), end; it != end; ++it) {
    found.insert((*it)[1]);
  }
  return found;
}

void Add(std::set<std::string>& to, const std::set<std::string>& more) {
  to.insert(more.begin(), more.end());
}

const std::string Literal = R"re("((?:[^"\\\n]|\\.)*)")re";

std::set<std::string> Literals(const std::string& code) {
  return Matches(code, Literal);
}

// The words a program tests its input against: compared with strcmp or ==, or looked for in
// it with find, compare, starts_with or ends_with.
std::set<std::string> ComparedWords(const std::string& code) {
  std::set<std::string> words;
  for (const std::string& pattern :
       {R"(strn?(?:case)?cmp\s*\([^;{}]*?,\s*)" + Literal, R"(==\s*)" + Literal,
        Literal + R"(\s*==)",
        R"(\.(?:find|rfind|compare|starts_with|ends_with)\s*\([^;{}]*?)" + Literal}) {
    Add(words, Matches(code, pattern));
  }
  return words;
}

// The endings of file names and the forms of a number in a name that a program names in its
// literals: ".gif", "%d", "%04d".
std::set<std::string> NameForms(const std::string& code) {
  std::set<std::string> forms;
  for (const std::string& literal : Literals(code)) {
    if (std::regex_match(literal, std::regex(R"(\.[a-z0-9]+)"))) forms.insert(literal);
    Add(forms, Matches(literal, R"((%0?[0-9N]?d))"));
  }
  return forms;
}

// What polivista and dudidaz accept: the environment variables the emulated PC reads, and in
// the files that read its PC_ settings, the words it compares them with, the VARIABLE=value
// forms its messages propose, and the forms of a capture's name.
std::set<std::string> ProgramSettings() {
  std::set<std::string> settings;
  for (const SourceFile& file : SourcesIn(PC_SOURCES_DIR)) {
    Add(settings, Matches(file.code, R"re(getenv\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)")re"));
    Add(settings, Matches(file.code, R"re("(PC_[A-Z0-9_]+)")re"));
    if (Matches(file.code, R"re("(PC_[A-Z]))re").empty()) continue;
    Add(settings, ComparedWords(file.code));
    Add(settings, NameForms(file.code));
    for (const std::string& literal : Literals(file.code)) {
      Add(settings, Matches(literal, R"(PC_[A-Z0-9_]+=([A-Za-z0-9_]+))"));
    }
  }
  return settings;
}

// What ascconv accepts: in the files that compare its arguments with options, the options, the
// other words compared and the file name endings.
std::set<std::string> AscconvOptions() {
  std::set<std::string> options;
  const std::regex option(R"(--?[A-Za-z][A-Za-z0-9-]*)");
  for (const SourceFile& file : SourcesIn(TOOLS_SOURCES_DIR)) {
    const std::set<std::string> compared = ComparedWords(file.code);
    bool comparesOptions = false;
    for (const std::string& word : compared) comparesOptions |= std::regex_match(word, option);
    if (!comparesOptions) continue;
    Add(options, compared);
    for (const std::string& form : NameForms(file.code)) {
      if (form.front() == '.') options.insert(form);
    }
  }
  return options;
}

bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether `text` holds `word`, not as a part of a longer word.
bool HoldsWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsApart =
        at == 0 || !IsWordCharacter(word.front()) || !IsWordCharacter(text[at - 1]);
    const size_t after = at + word.size();
    const bool endsApart =
        after == text.size() || !IsWordCharacter(word.back()) || !IsWordCharacter(text[after]);
    if (startsApart && endsApart) return true;
  }
  return false;
}

std::string Missing(const std::string& text, const std::set<std::string>& words) {
  std::string missing;
  for (const std::string& word : words) {
    if (!HoldsWord(text, word)) missing += " '" + word + "'";
  }
  return missing;
}

class PageTest : public ::testing::TestWithParam<Page> {};

// As groff's strictest warnings and as man-db shows it (lintian's check of a package's pages).
TEST_P(PageTest, RendersWithoutWarnings) {
  const RunResult groff = RunTool(GROFF_PATH, {"-man", "-ww", "-z", PagePath(GetParam())});
  EXPECT_EQ(groff.exitCode, 0);
  EXPECT_EQ(groff.err, "");
  const RunResult man =
      RunTool(MAN_PATH, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", PagePath(GetParam())});
  EXPECT_EQ(man.exitCode, 0);
  EXPECT_EQ(man.err, "");
}

// The line that man-db's index takes from the page's NAME (whatis, apropos, lintian's check):
// for each name, the description the page shows, nothing lost on the way (an escape such as
// \(mu is dropped there), and short enough for whatis to show it whole in 80 columns, where it
// prints "NAME (SECTION)" padded to 20, then " - ".
TEST_P(PageTest, WhatisShowsTheDescriptionWhole) {
  const std::string page = GetParam().name;
  const std::string section = page.substr(page.find('.') + 1);
  const RunResult lexgrog = RunTool(LEXGROG_PATH, {PagePath(GetParam())});
  ASSERT_EQ(lexgrog.exitCode, 0) << lexgrog.err;
  const std::set<std::string> shown =
      Matches(Rendered(GetParam()), R"(\nNAME\n\s*[^\n]* - ([^\n]*))");
  ASSERT_EQ(shown.size(), 1u) << "no NAME line rendered";
  const std::set<std::string> entries = Matches(lexgrog.out, R"re(: "([^"\n]*)")re");
  ASSERT_FALSE(entries.empty()) << lexgrog.out;
  for (const std::string& entry : entries) {
    const size_t dash = entry.find(" - ");
    ASSERT_NE(dash, std::string::npos) << entry;
    const std::string description = entry.substr(dash + 3);
    EXPECT_EQ(description, *shown.begin());
    const size_t name_width =
        std::max<size_t>(20, dash + std::string(" ()").size() + section.size());
    EXPECT_LE(name_width + 3 + description.size(), 79u) << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(ManualPages, PageTest, ::testing::Values(PolivistaPage, AscconvPage),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

TEST(ManualPages, PolivistaPageNamesEverySetting) {
  const std::set<std::string> settings = ProgramSettings();
  // The reading of the sources still finds the settings at all.
  ASSERT_TRUE(settings.count("PC_VIDEO") && settings.count("PC_CAPTURE") &&
              settings.count("headless"))
      << "found only:" << Missing("", settings);
  EXPECT_EQ(Missing(Rendered(PolivistaPage), settings), "");
}

// Each VARIABLE=value the page shows, run with no argument (the usage text): the program takes
// the setting and ends with 0, where one it does not understand would end it with 2.
TEST(ManualPages, EverySettingThePageShowsIsAccepted) {
  const std::string text = Rendered(PolivistaPage);
  std::set<std::string> shown;
  for (const char* variable : {"PC_VIDEO", "PC_CAPTURE"}) {
    for (std::string value : Matches(text, std::string("(") + variable + R"(=[^\s]+))")) {
      while (std::string(".,;:)").find(value.back()) != std::string::npos) value.pop_back();
      shown.insert(value);
    }
  }
  ASSERT_GE(shown.size(), 3u) << "the page shows no PC_VIDEO=... or PC_CAPTURE=... examples";
  ScratchDirectory scratch("man_pages");
  for (const std::string& setting : shown) {
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", setting};
    options.directory = scratch.Path();
    const RunResult result = ::Run(POLIVISTA_PATH, {}, {}, options);
    EXPECT_EQ(result.exitCode, 0) << setting << ": " << result.err;
  }
}

// Where the page gives a bundled model's counts ("toro.asc (... 435 vertices and 870 faces"),
// they are the file's: the sums of its Tri-mesh lines.
TEST(ManualPages, ModelCountsAreTheFiles) {
  const std::string text = Rendered(PolivistaPage);
  const std::regex described(R"(([a-z-]+\.asc) \([^)]*?([0-9]+) vertices and ([0-9]+) faces)");
  const std::regex counts(R"(Tri-mesh, Vertices: *([0-9]+) +Faces: *([0-9]+))");
  int checked = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), described), end; it != end; ++it) {
    const std::string model = ReadFile(fs::path(MODELS_DIR) / (*it)[1].str());
    long vertices = 0;
    long faces = 0;
    for (std::sregex_iterator block(model.begin(), model.end(), counts); block != end; ++block) {
      vertices += std::stol((*block)[1]);
      faces += std::stol((*block)[2]);
    }
    EXPECT_EQ(std::to_string(vertices) + " vertices and " + std::to_string(faces) + " faces",
              (*it)[2].str() + " vertices and " + (*it)[3].str() + " faces")
        << (*it)[1];
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the page gives no model's counts";
}

TEST(ManualPages, AscconvPageNamesEveryOption) {
  if (!HAVE_ASCCONV) GTEST_SKIP() << "ascconv is not part of this build";
  const std::set<std::string> options = AscconvOptions();
  ASSERT_TRUE(options.count("--help")) << "found only:" << Missing("", options);
  EXPECT_EQ(Missing(Rendered(AscconvPage), options), "");
}

}  // namespace
