// The window module, pc_window.so, as the program finds it: beside the program or in its
// installed place, by the program's own file; when it is missing or cannot be loaded, one line
// says why and the program ends with code 3, as without a display. A run without a window never
// loads it. None of this needs an X server: where the module loads, its SDL2 finds no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string HeadlessAdvice = ". Para ejecutar sin ventana, use PC_VIDEO=headless.\n";

// A file named pc_window.so below the scratch directory: the built module, or text that no
// loader takes.
struct ModuleFile {
  const char* path;
  bool real;
};

struct Staged {
  fs::path root;  // canonical, as the program sees its own place
  std::string program;
};

// The program copied below a scratch directory, with the module files of a case.
Staged Stage(const ScratchDirectory& scratch, const char* program,
             std::initializer_list<ModuleFile> modules) {
  const fs::path root = fs::canonical(scratch.Path());
  fs::create_directories((root / program).parent_path());
  fs::copy_file(POLIVISTA_PATH, root / program);
  for (const ModuleFile& module : modules) {
    fs::create_directories((root / module.path).parent_path());
    if (module.real) {
      fs::copy_file(WINDOW_MODULE_PATH, root / module.path);
    } else {
      std::ofstream(root / module.path) << "no soy un objeto compartido\n";
    }
  }
  return {root, (root / program).string()};
}

// With a window wanted and no display: to the first wait for a key, then the report.
RunResult RunWithWindow(const std::string& program) {
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin", "PC_VIDEO=window"};  // no DISPLAY
  options.directory = MODELS_DIR;
  return Run(program, {"cubo.asc"}, "", options);
}

void ExpectOneLine(const RunResult& result, const std::string& name) {
  EXPECT_EQ(result.exitCode, 3) << name;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name << result.err;
  EXPECT_TRUE(result.out.ends_with("Presiona una tecla para empezar...\r\n")) << name;
}

TEST(WindowModule, FoundBesideTheProgramOrInItsInstalledPlace) {
  struct Case {
    const char* name;
    const char* program;
    const char* module;
  };
  const Case cases[] = {
      {"beside, as in the build tree", "polivista", "pc_window.so"},
      {"installed", "games/polivista", "lib/games/polivista/pc_window.so"},
  };
  for (const Case& c : cases) {
    const ScratchDirectory scratch("window_module");
    const RunResult result = RunWithWindow(Stage(scratch, c.program, {{c.module, true}}).program);
    ExpectOneLine(result, c.name);
    // SDL's explanation: the module ran.
    EXPECT_TRUE(result.err.starts_with("No se puede abrir la ventana: ")) << c.name << result.err;
    EXPECT_TRUE(result.err.ends_with("(DISPLAY sin definir)" + HeadlessAdvice))
        << c.name << result.err;
  }
}

TEST(WindowModule, MissingOrUnloadableIsReportedAsNoWindow) {
  {
    const ScratchDirectory scratch("window_module");
    const Staged staged = Stage(scratch, "games/polivista", {});
    const RunResult result = RunWithWindow(staged.program);
    ExpectOneLine(result, "missing");
    EXPECT_EQ(result.err,
              "No se puede abrir la ventana: falta pc_window.so, que la ventana necesita, en " +
                  (staged.root / "games").string() + " y en " +
                  (staged.root / "lib/games/polivista").string() + HeadlessAdvice);
  }
  {
    // The place beside the program comes first, and a file there that cannot be loaded is the
    // answer, though the installed place holds a good one.
    const ScratchDirectory scratch("window_module");
    const Staged staged =
        Stage(scratch, "games/polivista",
              {{"games/pc_window.so", false}, {"lib/games/polivista/pc_window.so", true}});
    const RunResult result = RunWithWindow(staged.program);
    ExpectOneLine(result, "unloadable");
    // The loader's own reason follows, without the file's name again.
    const std::string file = (staged.root / "games/pc_window.so").string();
    EXPECT_TRUE(
        result.err.starts_with("No se puede abrir la ventana: no se puede cargar " + file + ": "))
        << result.err;
    EXPECT_EQ(result.err.find(file), result.err.rfind(file)) << result.err;
    EXPECT_TRUE(result.err.ends_with(HeadlessAdvice)) << result.err;
  }
}

// Headless, the program runs its 70 frames to the end beside a file that no loader takes: it
// never looks.
TEST(WindowModule, AHeadlessRunNeverLoadsIt) {
  const ScratchDirectory scratch("window_module");
  const Staged staged = Stage(scratch, "polivista", {{"pc_window.so", false}});
  RunOptions options;
  options.directory = MODELS_DIR;
  const RunResult result =
      ::Run(staged.program, {"cubo.asc"}, "xs" + std::string(70, 'x'), options);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Velocidad alcanzada"), std::string::npos) << result.out;
}

}  // namespace
