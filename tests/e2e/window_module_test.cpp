// The window module, pc_window.so, as the program finds it: beside the program or in its
// installed place, by the program's own file; when it is missing or cannot be loaded, one line
// says why and the program ends with code 3, as without a display. A run without a window never
// loads it. None of this needs an X server: where the module loads, its SDL2 finds no display.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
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
  EXPECT_FALSE(result.timedOut) << name;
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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// How much of the built module its loaded segments span; what lies after (symbols, debugging
// information) a loader never reads.
size_t LoadedSize() {
  const std::string module = ReadAll(WINDOW_MODULE_PATH);
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof header);
  size_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// The built module with the bytes at `offset` replaced.
void PatchedModule(const fs::path& file, size_t offset, const std::string& bytes) {
  std::string module = ReadAll(WINDOW_MODULE_PATH);
  module.replace(offset, bytes.size(), bytes);
  WriteAll(file, module);
}

// A file in the module's place that the loader must not be handed: each is told in one line of
// our own, without a crash (a module cut short used to end the program by SIGBUS) or a wait (a
// FIFO used to block the loader for ever).
TEST(WindowModule, AFileThatIsNoWholeModuleOfThisMachineIsReportedBeforeLoading) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* problem;
  };
  const Case cases[] = {
      {"cut in its segments",
       [](const fs::path& file) {
         WriteAll(file, ReadAll(WINDOW_MODULE_PATH).substr(0, LoadedSize() / 2));
       },
       "est\u00e1 cortado (tiene "},
      {"cut in its header",
       [](const fs::path& file) { WriteAll(file, ReadAll(WINDOW_MODULE_PATH).substr(0, 40)); },
       "est\u00e1 cortado (le falta su cabecera ELF)"},
      {"empty", [](const fs::path& file) { WriteAll(file, ""); }, "no es un objeto compartido ELF"},
      {"text", [](const fs::path& file) { WriteAll(file, "#!/bin/sh\necho hola\n"); },
       "no es un objeto compartido ELF"},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       "no es un archivo regular"},
      {"a directory", [](const fs::path& file) { fs::create_directory(file); }, "es un directorio"},
      {"another processor's",
       [](const fs::path& file) { PatchedModule(file, 18, std::string("\x28\x00", 2)); },
       "es para otro procesador (m\u00e1quina ELF 40, esta es "},
      {"another class", [](const fs::path& file) { PatchedModule(file, 4, "\x01"); },
       "es de 32 bits, no de 64"},
      {"another byte order", [](const fs::path& file) { PatchedModule(file, 5, "\x02"); },
       "tiene otro orden de bytes que esta m\u00e1quina"},
      {"a program, not a shared object",
       [](const fs::path& file) { PatchedModule(file, 16, std::string("\x02\x00", 2)); },
       "no es un objeto compartido (ELF de otro tipo)"},
  };
  for (const Case& c : cases) {
    const ScratchDirectory scratch("window_module");
    const Staged staged = Stage(scratch, "polivista", {});
    const fs::path file = staged.root / "pc_window.so";
    c.make(file);
    const RunResult result = RunWithWindow(staged.program);
    ExpectOneLine(result, c.name);
    EXPECT_TRUE(result.err.starts_with("No se puede abrir la ventana: no se puede cargar " +
                                       file.string() + ": " + c.problem))
        << c.name << ": " << result.err;
    EXPECT_TRUE(result.err.ends_with(HeadlessAdvice)) << c.name << ": " << result.err;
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
