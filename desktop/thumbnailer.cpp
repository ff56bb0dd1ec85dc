// polivista-thumbnailer: the picture of an .asc model for the file manager, after the
// freedesktop thumbnailer convention (polivista.thumbnailer runs it with -s SIZE INPUT OUTPUT):
// the model shaded as polivista draws it, from the frame of its spin that fills the picture
// most, headless, as a square PNG of SIZE pixels with a transparent background. A file that is
// not a model gives no picture and an exit code other than 0; a run longer than
// TimeLimitSeconds is ended. `--raw` writes the pixels' bytes instead, for the build, and `--svg`
// the frame as a scalable picture (SVG), whatever the size, for the icons.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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

struct Request {
  int size = DefaultSize;
  bool raw = false;
  bool svg = false;
  const char* input = nullptr;
  const char* output = nullptr;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(
      stderr,
      "polivista-thumbnailer: %s\n"
      "Uso: polivista-thumbnailer [-s TAMA\u00d1O] [--raw | --svg] OBJETO.asc IMAGEN.png\n",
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
      request.raw = true;
    } else if (option == "--svg") {
      request.svg = true;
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

}  // namespace

int main(int argc, char** argv) {
  // On Windows the wide command line, so that a name keeps every letter.
  argv = PcHostArguments(argc, argv);
  const Request request = RequestFrom(argc, argv);
#ifndef _WIN32  // built for Windows only to make the window's icons at build time
  alarm(TimeLimitSeconds);
#endif
  StartHeadless(argv[0]);
  std::string error;
  bool written = false;
  if (request.svg) {
    static uint8_t frame[SurfaceSize];
    ThumbnailFrame(request.input, frame);
    written = WriteTextFile(request.output, SvgAroundDrawing(frame, Palette), error);
  } else {
    const RgbaPicture picture = ThumbnailOf(request.input, request.size);
    written = request.raw ? WriteRawFile(request.output, picture, error)
                          : WritePngFile(request.output, picture, error);
  }
  if (!written)
    std::fprintf(stderr, "polivista-thumbnailer: %s: %s\n", request.output, error.c_str());
  PcExit(written ? 0 : ExitUnwritten);
}
