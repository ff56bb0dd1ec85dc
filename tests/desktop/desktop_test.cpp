// The desktop's files on an installed tree: the build installed under /usr into a scratch
// DESTDIR, with XDG_DATA_DIRS pointing into it before the system's own, as a desktop session
// finds an installed package.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/staged_install.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A PNG's size from its header; 0 x 0 when the file is no PNG.
struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
};

PngSize SizeOfPng(const std::string& path) {
  const std::string bytes = Slurp(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
  const auto number = [&bytes](size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  return {number(16), number(20)};
}

class InstalledTree : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "update-mime-database",
                             "update-desktop-database", "xdg-mime", "gio"}) {
      if (!OnPath(tool)) {
        skipReason_ = std::string(tool) + " is not installed (scripts/install-deps installs it)";
        return;
      }
    }
    scratch_ = new ScratchDirectory("desktop");
    installError_ = InstallBuildInto(Root());
    if (!installError_.empty()) return;
    // As a package's triggers do once it is installed.
    const RunResult mime = Tool("update-mime-database", {Share() + "/mime"});
    if (mime.exitCode != 0) installError_ = mime.err;
    const RunResult entries = Tool("update-desktop-database", {Share() + "/applications"});
    if (entries.exitCode != 0) installError_ += entries.err;
  }

  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    ASSERT_EQ(installError_, "");
  }

  static std::string Root() { return scratch_->Path() + "/root"; }
  static std::string Share() { return Root() + "/usr/share"; }

  // A host tool with the installed tree's data first, in a GNOME session's way of asking for
  // a file's type.
  static RunResult Tool(const std::string& tool, const std::vector<std::string>& args) {
    RunOptions options;
    options.hostTool = true;
    options.env = {"PATH=/usr/bin:/bin", "HOME=" + scratch_->Path(),
                   "XDG_DATA_DIRS=" + Share() + ":/usr/share", "XDG_CURRENT_DESKTOP=GNOME",
                   "XDG_DATA_HOME=" + scratch_->Path() + "/data"};
    return ::Run(
        "/usr/bin/env",
        [&] {
          std::vector<std::string> all{tool};
          all.insert(all.end(), args.begin(), args.end());
          return all;
        }(),
        {}, options);
  }

  static std::string TypeOf(const std::string& file) {
    RunResult result = Tool("xdg-mime", {"query", "filetype", file});
    while (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
    return result.out;
  }

  static std::string Scratch() { return scratch_->Path(); }

  // A directory of the installation under the prefix /usr, unless configured as a whole path.
  static std::string Installed(const std::string& directory) {
    return directory.starts_with('/') ? directory : "/usr/" + directory;
  }

  static std::string ThumbnailerEntry() { return Share() + "/thumbnailers/polivista.thumbnailer"; }

  // The program the thumbnailer's entry runs, as installed (without the stage's root).
  static std::string ThumbnailerEntryProgram() {
    const std::string exec = DesktopFileValue(ThumbnailerEntry(), "Thumbnailer Entry", "Exec");
    return exec.substr(0, exec.find(' '));
  }

 private:
  static inline ScratchDirectory* scratch_ = nullptr;
  static inline std::string skipReason_;
  static inline std::string installError_;
};

const char* const Entries[] = {"polivista.desktop", "polivista-open.desktop",
                               "polivista-unsorted-open.desktop"};

// The "Open with" entries: each program's, with its icon and the start of its name.
const struct OpenEntry {
  const char* entry;
  const char* program;
  const char* icon;
  const char* name;
} OpenEntries[] = {
    {"polivista-open.desktop", "polivista", "polivista", "Polivista ("},
    {"polivista-unsorted-open.desktop", "dudidaz", "dudidaz", "Dudidaz ("},
};

TEST_F(InstalledTree, TheDesktopEntriesAndTheMetainfoValidate) {
  for (const char* entry : Entries) {
    const RunResult result = Tool("desktop-file-validate", {Share() + "/applications/" + entry});
    EXPECT_EQ(result.exitCode, 0) << entry;
    EXPECT_EQ(result.out + result.err, "") << entry;
  }
  // Both of AppStream's validators, the one strictly, as software centres read it.
  const std::string metainfoFile = Share() + "/metainfo/polivista.metainfo.xml";
  const RunResult metainfo =
      Tool("appstreamcli", {"validate", "--strict", "--no-net", metainfoFile});
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out << metainfo.err;
  EXPECT_FALSE(std::regex_search(metainfo.out, std::regex("^[EWI]:", std::regex::multiline)))
      << metainfo.out;
  EXPECT_NE(metainfo.out.find("Validation was successful"), std::string::npos) << metainfo.out;
  const RunResult relaxed = Tool("appstream-util", {"validate-relax", "--nonet", metainfoFile});
  EXPECT_EQ(relaxed.exitCode, 0) << relaxed.out << relaxed.err;
  EXPECT_NE(relaxed.out.find(": OK"), std::string::npos) << relaxed.out;
  // A reverse-DNS ID on the project's name, the one before it still provided, and a home page.
  const std::string text = Slurp(metainfoFile);
  EXPECT_NE(text.find("<id>org.polivista.polivista</id>"), std::string::npos);
  EXPECT_NE(text.find("<provides>\n    <!-- The ID it had before. -->\n    <id>"),
            std::string::npos);
  EXPECT_NE(text.find("<url type=\"homepage\">https://"), std::string::npos);
  // Its screenshots are pictures the source holds, of the size they are said to be.
  const std::regex image(
      "<image type=\"source\" width=\"([0-9]+)\" height=\"([0-9]+)\">"
      "https://[^<]*/([^/<]+)</image>");
  int screenshots = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), image);
       it != std::sregex_iterator(); ++it, ++screenshots) {
    const PngSize size = SizeOfPng(std::string(SCREENSHOTS_DIR "/") + (*it)[3].str());
    EXPECT_EQ(std::to_string(size.width), (*it)[1].str()) << (*it)[3];
    EXPECT_EQ(std::to_string(size.height), (*it)[2].str()) << (*it)[3];
  }
  EXPECT_EQ(screenshots, 2);
}

// The menu runs polivista on the installed torus and dudidaz on the knot; "Open with" runs the
// file given; the entries and the metainfo agree on the categories and the version.
TEST_F(InstalledTree, TheEntriesRunTheInstalledProgramsOnTheInstalledModels) {
  const std::string menu = Share() + "/applications/polivista.desktop";
  const std::string games = Installed(INSTALL_GAMES_DIR) + "/";
  const std::string models = Installed(INSTALL_MODELS_DIR) + "/";
  EXPECT_EQ(DesktopFileValue(menu, "Desktop Entry", "Exec"),
            games + "polivista " + models + "toro.asc");
  EXPECT_EQ(DesktopFileValue(menu, "Desktop Action dudidaz", "Exec"),
            games + "dudidaz " + models + "nudo.asc");
  EXPECT_TRUE(fs::is_regular_file(Root() + models + "toro.asc"));
  EXPECT_TRUE(fs::is_regular_file(Root() + models + "nudo.asc"));
  EXPECT_TRUE(fs::is_regular_file(Root() + games + "polivista"));
  EXPECT_TRUE(fs::is_regular_file(Root() + games + "dudidaz"));
  for (const OpenEntry& entry : OpenEntries) {
    const std::string open = Share() + "/applications/" + entry.entry;
    EXPECT_EQ(DesktopFileValue(open, "Desktop Entry", "Exec"), games + entry.program + " %f");
    EXPECT_EQ(DesktopFileValue(open, "Desktop Entry", "MimeType"), "model/x-3ds-ascii;");
    EXPECT_EQ(DesktopFileValue(open, "Desktop Entry", "NoDisplay"), "true");
  }
  const std::string metainfo = Slurp(Share() + "/metainfo/polivista.metainfo.xml");
  EXPECT_NE(metainfo.find("<release version=\"" + std::string(PROJECT_VERSION) + "\""),
            std::string::npos);
  for (const char* category : {"Graphics", "3DGraphics", "Viewer"}) {
    EXPECT_NE(metainfo.find("<category>" + std::string(category) + "</category>"),
              std::string::npos);
    EXPECT_NE(
        DesktopFileValue(menu, "Desktop Entry", "Categories").find(std::string(category) + ";"),
        std::string::npos);
  }
}

// Every mesh the repository and the corpus hold is ours by its content, whatever it is called;
// PGP armoured files named .asc keep their own types, a signed mesh included.
TEST_F(InstalledTree, MeshesAreKnownByTheirContentAndPgpFilesStayPgp) {
  std::vector<std::string> meshes;
  for (const char* directory : {MODELS_DIR, FIXTURES_DIR, ASC_CORPUS_DIR}) {
    if (!fs::is_directory(directory)) continue;
    for (const auto& file : fs::directory_iterator(directory)) {
      if (file.path().extension() == ".asc") meshes.push_back(file.path().string());
    }
  }
  if (!fs::is_directory(ASC_CORPUS_DIR)) {
    std::cout << "the corpus " ASC_CORPUS_DIR " is absent: its files are not asked\n";
  }
  const std::string renamed = Scratch() + "/toro sin extensi\u00f3n";
  fs::copy_file(MODELS_DIR "/toro.asc", renamed);
  meshes.push_back(renamed);
  ASSERT_GE(meshes.size(), 6u);
  for (const std::string& mesh : meshes) EXPECT_EQ(TypeOf(mesh), "model/x-3ds-ascii") << mesh;

  const std::string mesh = Slurp(MODELS_DIR "/cubo.asc");
  const struct {
    const char* name;
    std::string text;
    const char* type;
  } pgp[] = {
      {"clave.asc",
       "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZbGxKBYJKwYBBAHaRw8BAQdA\n=q3Xo\n"
       "-----END PGP PUBLIC KEY BLOCK-----\n",
       "application/pgp-keys"},
      {"firma.asc",
       "-----BEGIN PGP SIGNATURE-----\n\niHUEABYKAB0WIQTqYXuV1Yx0\n=Zm9v\n"
       "-----END PGP SIGNATURE-----\n",
       "application/pgp-signature"},
      {"mensaje.asc",
       "-----BEGIN PGP MESSAGE-----\n\nhF4DAAAAAAAAAAASAQdA\n=YmFy\n-----END PGP MESSAGE-----\n",
       "application/pgp-encrypted"},
      {"cubo-cifrado.asc", "-----BEGIN PGP MESSAGE-----\nComment: " + mesh.substr(0, 80) + "\n",
       "application/pgp-encrypted"},
  };
  for (const auto& file : pgp) {
    const std::string path = Scratch() + "/" + file.name;
    Write(path, file.text);
    EXPECT_EQ(TypeOf(path), file.type) << file.name;
  }
}

// What gpg itself writes of a mesh, armoured and named .asc: a clear-signed copy (the mesh's
// words in it), a detached signature, the key, an encrypted copy. None is taken for a mesh.
TEST_F(InstalledTree, WhatGpgWritesOfAMeshIsNeverAMesh) {
  if (!OnPath("gpg")) GTEST_SKIP() << "gpg is not installed";
  const std::string keys = Scratch() + "/gnupg";
  fs::create_directory(keys);
  fs::permissions(keys, fs::perms::owner_all);
  const std::string mesh = Scratch() + "/cubo.asc";
  fs::copy_file(MODELS_DIR "/cubo.asc", mesh, fs::copy_options::overwrite_existing);
  const auto gpg = [&keys](std::vector<std::string> args) {
    RunOptions options;
    options.hostTool = true;
    options.timeoutMs = 60000;
    options.env = {"PATH=/usr/bin:/bin", "GNUPGHOME=" + keys};
    args.insert(args.begin(), {"gpg", "--batch", "--yes", "--pinentry-mode", "loopback",
                               "--passphrase", "clave"});
    return ::Run("/usr/bin/env", args, {}, options);
  };
  const RunResult made =
      gpg({"--quick-generate-key", "Prueba <prueba@ejemplo.invalid>", "ed25519", "sign", "never"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* type;
  } cases[] = {
      {"firmado.asc", {"--clearsign", "-o"}, "application/pgp-signature"},
      {"firma.asc", {"--armor", "--detach-sign", "-o"}, "application/pgp-signature"},
      {"cifrado.asc", {"--armor", "--symmetric", "-o"}, "application/pgp-encrypted"},
      {"clave.asc", {"--armor", "--export", "-o"}, "application/pgp-keys"},
  };
  for (const auto& c : cases) {
    const std::string path = Scratch() + "/gpg-" + c.name;
    std::vector<std::string> args = c.args;
    args.push_back(path);
    if (std::string(c.name) != "clave.asc") args.push_back(mesh);
    const RunResult run = gpg(args);
    ASSERT_EQ(run.exitCode, 0) << c.name << run.err;
    EXPECT_EQ(TypeOf(path), c.type) << c.name;
  }
  EXPECT_NE(Slurp(Scratch() + "/gpg-firmado.asc").find("Tri-mesh,"), std::string::npos);
  // The agent gpg started for the keys goes with them.
  RunOptions options;
  options.hostTool = true;
  options.env = {"PATH=/usr/bin:/bin", "GNUPGHOME=" + keys};
  ::Run("/usr/bin/env", {"gpgconf", "--kill", "gpg-agent"}, {}, options);
}

// The thumbnailer as its entry runs it: a square PNG of the size asked for a model, none for a
// file that is not one, and never a crash.
TEST_F(InstalledTree, TheThumbnailerDrawsModelsAndNothingElse) {
  EXPECT_EQ(DesktopFileValue(ThumbnailerEntry(), "Thumbnailer Entry", "MimeType"),
            "model/x-3ds-ascii;");
  const std::string program = ThumbnailerEntryProgram();
  ASSERT_EQ(DesktopFileValue(ThumbnailerEntry(), "Thumbnailer Entry", "Exec"),
            program + " -s %s %i %o");
  ASSERT_TRUE(program.starts_with("/usr/"));
  const std::string installed = Root() + program;
  ASSERT_TRUE(fs::is_regular_file(installed)) << installed;

  Write(Scratch() + "/clave.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZbGx\n");
  Write(Scratch() + "/vacio.asc", "");
  fs::create_directory(Scratch() + "/carpeta.asc");
  const struct {
    std::string input;
    const char* size;
    unsigned side;  // 0: no picture
  } cases[] = {
      {MODELS_DIR "/toro.asc", "128", 128},   {MODELS_DIR "/nudo.asc", "256", 256},
      {MODELS_DIR "/cubo.asc", "48", 48},     {Scratch() + "/clave.asc", "128", 0},
      {Scratch() + "/vacio.asc", "128", 0},   {Scratch() + "/carpeta.asc", "128", 0},
      {Scratch() + "/ninguno.asc", "128", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string output = Scratch() + "/miniatura-" + std::to_string(++n) + ".png";
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin"};  // no display, and no PC_VIDEO
    const RunResult result = ::Run(installed, {"-s", c.size, c.input, output}, {}, options);
    EXPECT_EQ(result.signal, 0) << c.input;
    EXPECT_FALSE(result.timedOut) << c.input;
    if (c.side == 0) {
      EXPECT_NE(result.exitCode, 0) << c.input;
      EXPECT_FALSE(fs::exists(output)) << c.input;
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << c.input << result.out << result.err;
    const PngSize size = SizeOfPng(output);
    EXPECT_EQ(size.width, c.side) << c.input;
    EXPECT_EQ(size.height, c.side) << c.input;
  }
  // Nothing but the pictures asked is left beside them.
  for (const auto& file : fs::directory_iterator(Scratch())) {
    EXPECT_EQ(file.path().string().find(".png."), std::string::npos) << file.path();
  }
}

// A thumbnail read back as 8-bit red, green, blue and alpha; empty when it cannot be read.
struct RgbaImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint8_t> pixels;
  uint8_t Alpha(unsigned x, unsigned y) const { return pixels[(y * width + x) * 4 + 3]; }
};

RgbaImage ReadRgba(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbaImage read;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return read;
  image.format = PNG_FORMAT_RGBA;
  read.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, read.pixels.data(), 0, nullptr) == 0) return {};
  read.width = image.width;
  read.height = image.height;
  return read;
}

// The opaque share of a picture, and whether its pixels that are not wholly transparent are all
// one piece (4-connected): the model, and no light's marker apart from it.
struct Silhouette {
  double opaque = 0;
  bool onePiece = false;
};

Silhouette SilhouetteOf(const RgbaImage& image) {
  Silhouette silhouette;
  std::vector<bool> seen(image.pixels.size() / 4, false);
  int shown = 0;
  int pieces = 0;
  for (unsigned start = 0; start < seen.size(); ++start) {
    if (image.pixels[start * 4 + 3] == 0) continue;
    ++shown;
    if (seen[start]) continue;
    ++pieces;
    std::vector<unsigned> stack{start};
    seen[start] = true;
    while (!stack.empty()) {
      const unsigned at = stack.back();
      stack.pop_back();
      const unsigned x = at % image.width;
      const unsigned y = at / image.width;
      const auto visit = [&](unsigned nx, unsigned ny) {
        const unsigned next = ny * image.width + nx;
        if (image.Alpha(nx, ny) == 0 || seen[next]) return;
        seen[next] = true;
        stack.push_back(next);
      };
      if (x > 0) visit(x - 1, y);
      if (x + 1 < image.width) visit(x + 1, y);
      if (y > 0) visit(x, y - 1);
      if (y + 1 < image.height) visit(x, y + 1);
    }
  }
  silhouette.opaque = static_cast<double>(shown) / static_cast<double>(seen.size());
  silhouette.onePiece = pieces == 1;
  return silhouette;
}

// The thumbnail is the model on a transparent background, without the light's marker: its
// corners transparent, the model one piece. A flat square lying in the plane the viewer first
// sees edge-on is shown from the frame of the spin where it fills the picture most; the same
// file gives the same bytes every time.
TEST_F(InstalledTree, ThumbnailsAreTheModelAloneOnTransparencyFromItsFullestFrame) {
  const std::string installed = Root() + ThumbnailerEntryProgram();
  Write(Scratch() + "/suelo.asc",
        "Tri-mesh, Vertices: 4     Faces: 4\r\nVertex list:\r\n"
        "Vertex 0:  X:0  Y:0  Z:0\r\nVertex 1:  X:10  Y:0  Z:0\r\n"
        "Vertex 2:  X:10  Y:0  Z:10\r\nVertex 3:  X:0  Y:0  Z:10\r\nFace list:\r\n"
        "Face 0:    A:0 B:1 C:2\r\nFace 1:    A:0 B:2 C:3\r\n"
        "Face 2:    A:0 B:2 C:1\r\nFace 3:    A:0 B:3 C:2\r\n");
  const struct {
    std::string input;
    double leastOpaque;
  } cases[] = {
      {MODELS_DIR "/cubo.asc", 0.3},
      {MODELS_DIR "/toro.asc", 0.3},
      {MODELS_DIR "/icosfera.asc", 0.5},
      {Scratch() + "/suelo.asc", 0.3},
  };
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin"};
  for (const auto& c : cases) {
    std::string bytes;
    for (const char* name : {"/uno.png", "/otro.png"}) {
      const std::string output = Scratch() + name;
      ASSERT_EQ(::Run(installed, {"-s", "128", c.input, output}, {}, options).exitCode, 0)
          << c.input;
      if (bytes.empty()) {
        bytes = Slurp(output);
      } else {
        EXPECT_EQ(Slurp(output), bytes) << c.input << ": not the same picture twice";
      }
    }
    const RgbaImage image = ReadRgba(Scratch() + "/uno.png");
    ASSERT_EQ(image.width, 128u) << c.input;
    for (const auto& corner :
         {std::pair{0u, 0u}, std::pair{127u, 0u}, std::pair{0u, 127u}, std::pair{127u, 127u}}) {
      EXPECT_EQ(image.Alpha(corner.first, corner.second), 0) << c.input;
    }
    EXPECT_EQ(image.Alpha(64, 64) == 255, c.input.find("toro") == std::string::npos)
        << c.input << ": the centre (the torus' hole)";
    const Silhouette silhouette = SilhouetteOf(image);
    EXPECT_TRUE(silhouette.onePiece) << c.input;
    EXPECT_GE(silhouette.opaque, c.leastOpaque) << c.input;
  }
}

// A command line the thumbnailer does not understand: exit code 2, a line of usage, no picture.
TEST_F(InstalledTree, TheThumbnailerRefusesACommandLineItDoesNotUnderstand) {
  const std::string installed = Root() + ThumbnailerEntryProgram();
  const std::string output = Scratch() + "/no.png";
  const std::vector<std::string> cases[] = {
      {"-s"},
      {"-s", "0", MODELS_DIR "/toro.asc", output},
      {"-s", "1025", MODELS_DIR "/toro.asc", output},
      {"-s", "12x", MODELS_DIR "/toro.asc", output},
      {"--tama\u00f1o", "12", MODELS_DIR "/toro.asc", output},
      {MODELS_DIR "/toro.asc"},
      {MODELS_DIR "/toro.asc", output, "otra.png"},
  };
  for (const auto& args : cases) {
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin"};
    const RunResult result = ::Run(installed, args, {}, options);
    EXPECT_EQ(result.exitCode, 2) << args.size() << " " << args[0];
    EXPECT_TRUE(result.err.find("Uso: polivista-thumbnailer") != std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(output)) << args[0];
  }
}

// Each program's icon in every size of the hicolor theme, where the theme looks; the two differ.
TEST_F(InstalledTree, TheIconsAreInEveryHicolorSize) {
  for (const char* name : {"polivista", "dudidaz"}) {
    std::istringstream sizes(ICON_SIZES);
    unsigned side = 0;
    int count = 0;
    while (sizes >> side) {
      const std::string icon = Share() + "/icons/hicolor/" + std::to_string(side) + "x" +
                               std::to_string(side) + "/apps/" + name + ".png";
      const PngSize size = SizeOfPng(icon);
      EXPECT_EQ(size.width, side) << icon;
      EXPECT_EQ(size.height, side) << icon;
      ++count;
    }
    EXPECT_GE(count, 1);
    EXPECT_TRUE(fs::is_regular_file(Share() + "/icons/hicolor/16x16/apps/" + name + ".png"));
    EXPECT_TRUE(fs::is_regular_file(Share() + "/icons/hicolor/256x256/apps/" + name + ".png"));
  }
  EXPECT_NE(Slurp(Share() + "/icons/hicolor/64x64/apps/polivista.png"),
            Slurp(Share() + "/icons/hicolor/64x64/apps/dudidaz.png"));
  // And scalable: a square SVG of the frame's runs of pixels, drawn in the ramp's reds.
  for (const char* name : {"polivista", "dudidaz"}) {
    const std::string svg = Slurp(Share() + "/icons/hicolor/scalable/apps/" + name + ".svg");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(
        svg, box,
        std::regex("^<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"[-0-9.]+ "
                   "[-0-9.]+ ([0-9.]+) ([0-9.]+)\"")))
        << name;
    EXPECT_EQ(box[1], box[2]) << name;
    const std::regex red("<rect [^>]*fill=\"#..0000\"/>");
    const auto rects =
        std::distance(std::sregex_iterator(svg.begin(), svg.end(), red), std::sregex_iterator());
    EXPECT_GT(rects, 100) << name;
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << name;
  }
}

// Little-endian numbers of `count` bytes at `at`, as the icon and bitmap formats of Windows
// store them.
unsigned LittleEndian(const std::string& bytes, size_t at, int count) {
  unsigned value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

// The pixels of a 32-bit bitmap of an icon (a header, the rows bottom up in blue, green, red
// and alpha, then the 1-bit mask of the pixels less than half opaque, its rows padded to 4
// bytes) as 8-bit red, green, blue and alpha rows top down; empty where it is not one of
// `side` pixels square, or its mask is not its alpha's.
RgbaImage IconBitmapPixels(const std::string& bitmap, unsigned side) {
  const size_t maskRow = (side + 31) / 32 * 4;
  if (bitmap.size() != 40 + side * side * 4 + side * maskRow || LittleEndian(bitmap, 0, 4) != 40 ||
      LittleEndian(bitmap, 4, 4) != side || LittleEndian(bitmap, 8, 4) != 2 * side ||
      LittleEndian(bitmap, 12, 2) != 1 || LittleEndian(bitmap, 14, 2) != 32 ||
      LittleEndian(bitmap, 16, 4) != 0) {
    return {};
  }
  RgbaImage image{side, side, std::vector<uint8_t>(side * side * 4)};
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      size_t stored = 40 + ((side - 1 - y) * side + x) * 4;
      uint8_t* rgba = &image.pixels[(y * side + x) * 4];
      for (const int channel : {2, 1, 0, 3}) rgba[channel] = bitmap[stored++];
      const size_t mask = 40 + side * side * 4 + (side - 1 - y) * maskRow + x / 8;
      if (((static_cast<uint8_t>(bitmap[mask]) & 0x80 >> x % 8) != 0) != (rgba[3] < 128)) return {};
    }
  }
  return image;
}

// The programs' icon on Windows (the thumbnailer's --ico, which that build puts in the programs'
// resources): one icon file of the sizes Windows shows a program in, each image the picture the
// thumbnailer draws at that size, as a 32-bit bitmap with its mask but for the largest, a PNG.
TEST_F(InstalledTree, TheIconOfWindowsHoldsTheThumbnailInEachSizeItShows) {
  const std::string installed = Root() + ThumbnailerEntryProgram();
  RunOptions options;
  options.env = {"PATH=/usr/bin:/bin"};
  const std::string icon = Scratch() + "/toro.ico";
  const RunResult made = ::Run(installed, {"--ico", MODELS_DIR "/toro.asc", icon}, {}, options);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string ico = Slurp(icon);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(LittleEndian(ico, 0, 2), 0u);
  EXPECT_EQ(LittleEndian(ico, 2, 2), 1u) << "not an icon";
  const unsigned sides[] = {16, 32, 48, 256};
  ASSERT_EQ(LittleEndian(ico, 4, 2), std::size(sides));
  size_t next = 6 + 16 * std::size(sides);  // each image right after the one before
  for (size_t i = 0; i < std::size(sides); ++i) {
    const unsigned side = sides[i];
    SCOPED_TRACE(side);
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(LittleEndian(ico, entry, 1), side % 256);
    EXPECT_EQ(LittleEndian(ico, entry + 1, 1), side % 256);
    EXPECT_EQ(LittleEndian(ico, entry + 2, 2), 0u);  // no palette
    EXPECT_EQ(LittleEndian(ico, entry + 4, 2), 1u);
    EXPECT_EQ(LittleEndian(ico, entry + 6, 2), 32u);
    const size_t size = LittleEndian(ico, entry + 8, 4);
    ASSERT_EQ(LittleEndian(ico, entry + 12, 4), next);
    ASSERT_LE(next + size, ico.size());
    const std::string image = ico.substr(next, size);
    next += size;

    const std::string png = Scratch() + "/toro-" + std::to_string(side) + ".png";
    ASSERT_EQ(
        ::Run(installed, {"-s", std::to_string(side), MODELS_DIR "/toro.asc", png}, {}, options)
            .exitCode,
        0);
    const RgbaImage drawn = ReadRgba(png);
    ASSERT_EQ(drawn.width, side);
    RgbaImage held;
    if (side < 256) {
      held = IconBitmapPixels(image, side);
    } else {
      ASSERT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n"));
      Write(Scratch() + "/held.png", image);
      held = ReadRgba(Scratch() + "/held.png");
    }
    EXPECT_EQ(held.width, side);
    EXPECT_TRUE(held.pixels == drawn.pixels) << "not the thumbnail's pixels";
  }
  EXPECT_EQ(next, ico.size());
}

// A double-click opens a mesh in polivista, the edition that paints the nearest faces in front:
// it is the default both where xdg-mime asks (a desktop set, and none) and where GLib does;
// "Open with" lists both programs, under names that say how they differ, with their own icons.
TEST_F(InstalledTree, PolivistaOpensAMeshAndOpenWithTellsTheTwoApart) {
  for (const char* desktop : {"GNOME", "XFCE", "X-Generic"}) {
    const RunResult query = Tool("env", {"XDG_CURRENT_DESKTOP=" + std::string(desktop), "xdg-mime",
                                         "query", "default", "model/x-3ds-ascii"});
    EXPECT_EQ(query.out, "polivista-open.desktop\n") << desktop << query.err;
  }
  // GLib offers only an entry whose program is there: the entries as they would be with the
  // stage's root as /, the program quoted as its path may hold blanks.
  const std::string placed = Scratch() + "/placed/applications";
  fs::create_directories(placed);
  for (const OpenEntry& entry : OpenEntries) {
    const std::string text = Slurp(Share() + "/applications/" + entry.entry);
    const std::string exec =
        DesktopFileValue(Share() + "/applications/" + entry.entry, "Desktop Entry", "Exec");
    const std::string program = exec.substr(0, exec.find(' '));
    Write(placed + "/" + entry.entry, std::regex_replace(text, std::regex("\nExec=[^\n]*"),
                                                         "\nExec=\"" + Root() + program + "\" %f"));
  }
  ASSERT_EQ(Tool("update-desktop-database", {placed}).exitCode, 0);
  const RunResult gio =
      Tool("env", {"XDG_DATA_DIRS=" + Scratch() + "/placed:" + Share() + ":/usr/share", "gio",
                   "mime", "model/x-3ds-ascii"});
  EXPECT_EQ(gio.exitCode, 0) << gio.err;
  EXPECT_TRUE(std::regex_search(gio.out, std::regex("^Default application for .*: "
                                                    "polivista-open\\.desktop$",
                                                    std::regex::multiline)))
      << gio.out;
  std::set<std::string> names;
  std::set<std::string> icons;
  for (const OpenEntry& entry : OpenEntries) {
    EXPECT_NE(gio.out.find("\t" + std::string(entry.entry) + "\n"), std::string::npos)
        << entry.entry << " is not offered\n"
        << gio.out;
    const std::string path = Share() + "/applications/" + entry.entry;
    for (const char* key : {"Name", "Name[es]"}) {
      const std::string name = DesktopFileValue(path, "Desktop Entry", key);
      EXPECT_TRUE(name.starts_with(entry.name)) << name;
      names.insert(name);
    }
    const std::string icon = DesktopFileValue(path, "Desktop Entry", "Icon");
    EXPECT_EQ(icon, entry.icon);
    icons.insert(icon);
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(icons.size(), 2u);
}

// ascconv's completion offers what `ascconv --help` lists, and the values its options take.
TEST(AscconvCompletion, OffersTheOptionsOfTheHelpTextAndTheirValues) {
  const std::string ascconv = ASCCONV_PATH;
  if (ascconv.empty()) GTEST_SKIP() << "ascconv is not part of this build";
  ScratchDirectory scratch("completion");
  fs::create_directory(scratch.Path() + "/salida");
  fs::create_directory(scratch.Path() + "/otra salida");
  Write(scratch.Path() + "/modelo.obj", "");
  Write(scratch.Path() + "/otro modelo.obj", "");
  const auto complete = [&](const std::string& line) {
    const std::string script = "source '" COMPLETION_PATH "'; cd '" + scratch.Path() +
                               "'; read -ra COMP_WORDS <<< \"$LINE\"; "
                               "COMP_WORDS=(\"$ASCCONV\" \"${COMP_WORDS[@]}\"); "
                               "[[ $LINE == *' ' ]] && COMP_WORDS+=(''); "
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ascconv; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\"";
    RunOptions options;
    options.hostTool = true;
    // The program's path is one word whatever blanks it holds, as bash gives a quoted path.
    options.env = {"PATH=/usr/bin:/bin", "ASCCONV=" + ascconv, "LINE=" + line};
    return ::Run("/bin/bash", {"-c", script}, {}, options).out;
  };
  // The options as the help text lists them: every word that starts an "Options:" line, or
  // follows its comma.
  RunOptions plain;
  plain.env = {"PATH=/usr/bin:/bin"};
  const std::string help = ::Run(ascconv, {"--help"}, {}, plain).out;
  const std::string options = help.substr(help.find("\nOptions:\n"));
  std::set<std::string> listed;
  const std::regex optionWord("\n  (-[-a-z]+)(, (--[-a-z]+))?");
  for (auto it = std::sregex_iterator(options.begin(), options.end(), optionWord);
       it != std::sregex_iterator(); ++it) {
    listed.insert((*it)[1]);
    if ((*it)[3].matched) listed.insert((*it)[3]);
  }
  ASSERT_TRUE(listed.count("--for") == 1 && listed.count("-h") == 1) << help;
  std::set<std::string> offered;
  std::istringstream words(complete("-"));
  for (std::string word; words >> word;) offered.insert(word);
  EXPECT_EQ(offered, listed);

  const struct {
    const char* line;
    const char* offered;
  } cases[] = {
      {"--fo", "--for\n--force\n"},
      {"--max-v", "--max-vertices\n"},
      {"--forc", "--force\n"},
      {"--for ", "polivista\ndudidaz\n"},
      {"--for d", "dudidaz\n"},
      {"--up ", "y\nz\n"},
      {"--max-faces ", "\n"},
      {"-o sal", "salida\n"},
      {"-o salida --sc", "--scale\n"},
      {"mod", "modelo.obj\n"},
      {"modelo.obj sal", "salida\n"},
      // Names with blanks, whole.
      {"otro", "otro modelo.obj\n"},
      {"-o otr", "otra salida\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(c.line), c.offered) << c.line;
}

}  // namespace
