// The browser edition's page says what a key did in the demo: it learns each byte the program
// read (pc/web/web.h) and asks the demo's own rule what the loop made of it.
#include <emscripten.h>

#include "shell/animation.h"

// The action of a key read by the loop, numbered as KeyAction is (web/page.js mirrors it).
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyAction(int key) {
  return static_cast<int>(KeyActionOf(static_cast<uint8_t>(key)));
}
