// The text screen a run of the native program ends with, as a picture: the console bytes it
// wrote since its screen was last cleared (standard input) are put on a cleared text screen by
// the PC's own teletype, and the screen is drawn as every back end draws it, 720x400, written as
// raw red, green, blue bytes (standard output). With the argument `cursor`, the cursor is drawn
// too, as in the shown half of its blink.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/backends/text_picture.h"
#include "pc/text_screen.h"

int main(int argc, char** argv) {
  const bool cursorShown = argc > 1 && std::strcmp(argv[1], "cursor") == 0;
  PcTextClear();
  for (int byte = std::getchar(); byte != EOF; byte = std::getchar()) {
    PcTextPut(static_cast<uint8_t>(byte));
  }
  uint32_t colours[TextColourCount];
  for (int i = 0; i < TextColourCount; ++i) {
    colours[i] = TextColours[i].red | TextColours[i].green << 8 | TextColours[i].blue << 16;
  }
  std::vector<uint32_t> pixels(TextPictureWidth * TextPictureHeight);
  const Canvas canvas{reinterpret_cast<uint8_t*>(pixels.data()), TextPictureWidth * 4,
                      TextPictureWidth, TextPictureHeight};
  DrawTextRows(canvas, {PcTextMemory(), PcTextCursor(), cursorShown}, colours, 0, TextRows);
  for (const uint32_t pixel : pixels) {
    const uint8_t rgb[3] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                            static_cast<uint8_t>(pixel >> 16)};
    std::fwrite(rgb, 1, sizeof rgb, stdout);
  }
  return 0;
}
