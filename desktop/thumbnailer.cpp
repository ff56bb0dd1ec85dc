// polivista-thumbnailer: the picture of an .asc model for the file manager, after the
// freedesktop thumbnailer convention (polivista.thumbnailer runs it with -s SIZE INPUT OUTPUT):
// the model shaded as polivista draws it, from the frame of its spin that fills the picture
// most, headless, as a square PNG of SIZE pixels with a transparent background. A file that is
// not a model gives no picture and an exit code other than 0; a run longer than
// TimeLimitSeconds is ended. `--raw` writes the pixels' bytes instead, for the build, `--svg`
// the frame as a scalable picture (SVG), whatever the size, for the icons, and `--ico` the
// programs' icon of Windows in the sizes of IcoSides, whatever the size asked.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/ico_file.h"
#include "desktop/png_file.h"
#include "desktop/thumbnail.h"
#include "pc/exit.h"
#include "pc/host/host_files.h"
#include "pc/screen.h"
#include "shell/light.h"
#include "shell/scene.h"

namespace {

constexpr int ExitUnwritten = 1;
constexpr int ExitUsage = 2;
constexpr unsigned TimeLimitSeconds = 10;
constexpr int LargestSize = 1024;  // the largest size of thumbnail the convention names
constexpr int DefaultSize = 256;
// The sizes Windows shows a program's icon in: its lists and menus, and Explorer's views (it
// scales these for the rest).
constexpr int IcoSides[] = {16, 32, 48, 256};

enum class Format { Png, Raw, Svg, Ico };

struct Request {
  int size = DefaultSize;
  Format format = Format::Png;
  const char* input = nullptr;
  const char* output = nullptr;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(
      stderr,
      "polivista-thumbnailer: %s\n"
      "Uso: polivista-thumbnailer [-s TAMA\u00d1O] [--raw | --svg | --ico] OBJETO.asc IMAGEN.png\n",
      problem);
  std::exit(ExitUsage);
}

int SizeFrom(std::string_view text) {
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > LargestSize) {
    Usage("el tama\u00f1o va de 1 a 1024 p\u00edxeles");
  }
  return size;
}

Request RequestFrom(int argc, char** argv) {
  Request request;
  int next = 1;
  for (; next < argc && argv[next][0] == '-'; ++next) {
    const std::string_view option = argv[next];
    if (option == "-s") {
      if (next + 1 == argc) Usage("falta el tama\u00f1o tras -s");
      request.size = SizeFrom(argv[++next]);
    } else if (option == "--raw") {
      request.format = Format::Raw;
    } else if (option == "--svg") {
      request.format = Format::Svg;
    } else if (option == "--ico") {
      request.format = Format::Ico;
    } else {
      Usage(("opci\u00f3n desconocida: " + std::string(option)).c_str());
    }
  }
  if (argc - next != 2) Usage("faltan el objeto y la imagen");
  request.input = argv[next];
  request.output = argv[next + 1];
  return request;
}

// The emulated PC, headless whatever the caller's settings, with no keys to read and no
// capture, and the program's modules on it.
void StartHeadless(char* program) {
#ifdef _WIN32
  _putenv_s("PC_VIDEO", "headless");
  _putenv_s("PC_CAPTURE", "");  // removes it
  const int nothing = open("NUL", O_RDONLY);
#else
  setenv("PC_VIDEO", "headless", 1);
  unsetenv("PC_CAPTURE");
  const int nothing = open("/dev/null", O_RDONLY);
#endif
  if (nothing >= 0 && nothing != STDIN_FILENO) {
    dup2(nothing, STDIN_FILENO);
    close(nothing);
  }
  char* arguments[] = {program, nullptr};
  StartModules(1, arguments);
}

// The picture of `frame` in the format and size asked, into the file asked.
bool WriteRequested(const Request& request, const uint8_t* frame, std::string& error) {
  if (request.format == Format::Svg) {
    return WriteBytesFile(request.output, SvgAroundDrawing(frame, Palette), error);
  }
  if (request.format == Format::Ico) {
    std::vector<RgbaPicture> pictures;
    for (const int side : IcoSides) pictures.push_back(SquareAroundDrawing(frame, Palette, side));
    std::string ico;
    return EncodeIco(pictures, ico, error) && WriteBytesFile(request.output, ico, error);
  }
  const RgbaPicture picture = SquareAroundDrawing(frame, Palette, request.size);
  return request.format == Format::Raw ? WriteRawFile(request.output, picture, error)
                                       : WritePngFile(request.output, picture, error);
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows the wide command line, so that a name keeps every letter.
  argv = PcHostArguments(argc, argv);
  const Request request = RequestFrom(argc, argv);
#ifndef _WIN32  // built for Windows only to make the icons at build time
  alarm(TimeLimitSeconds);
#endif
  StartHeadless(argv[0]);
  static uint8_t frame[SurfaceSize];
  ThumbnailFrame(request.input, frame);
  std::string error;
  const bool written = WriteRequested(request, frame, error);
  if (!written)
    std::fprintf(stderr, "polivista-thumbnailer: %s: %s\n", request.output, error.c_str());
  PcExit(written ? 0 : ExitUnwritten);
}
