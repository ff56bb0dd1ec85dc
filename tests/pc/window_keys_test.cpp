/*
 * Checks how WindowKeyForPress turns an SDL keycode and modifier mask into the key a BIOS keyboard
 * read would give. Plain characters come back as Character, keys known by a second byte as
 * Extended, and the break and full-screen presses as kinds of their own. Presses that type a
 * character through the layout come back as None, so this function leaves them alone.
 */
#include "pc/backends/window/window_keys.h"

#include <gtest/gtest.h>

#include "tests/pc/press_kind.h"

namespace {

using Kind = PressKind;

// One SDL press with the kind, and where it applies the code, that it must give.
struct PressCase {
  const char* name;
  SDL_Keycode key;
  // SDL's KMOD bits, which tell left from right: with Q, KMOD_LALT gives an extended key while
  // KMOD_RALT, the AltGr key, gives none.
  uint16_t mod;
  Kind kind;
  // The character for Character, such as 1 for Ctrl+A, or the second byte for Extended, such as 72
  // for Up. It is 0 in the other rows, where it is not compared.
  uint8_t code;
};

// The keypad rows come in pairs: without Num Lock keypad 8 must match the Up row, code 72, and
// with it the press gives None. Enter toggles full screen with either Alt, although AltGr with a
// letter does not count as Alt.
const PressCase PressCases[] = {
    {"Enter", SDLK_RETURN, KMOD_NONE, Kind::Character, 13},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Kind::Character, 13},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, Kind::Character, 27},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Kind::Character, 8},
    {"Tab", SDLK_TAB, KMOD_NONE, Kind::Character, 9},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Kind::Extended, 15},
    {"Up", SDLK_UP, KMOD_NONE, Kind::Extended, 72},
    {"Down", SDLK_DOWN, KMOD_NONE, Kind::Extended, 80},
    {"Left", SDLK_LEFT, KMOD_NONE, Kind::Extended, 75},
    {"Right", SDLK_RIGHT, KMOD_NONE, Kind::Extended, 77},
    {"Home", SDLK_HOME, KMOD_NONE, Kind::Extended, 71},
    {"End", SDLK_END, KMOD_NONE, Kind::Extended, 79},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, Kind::Extended, 73},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Kind::Extended, 81},
    {"Insert", SDLK_INSERT, KMOD_NONE, Kind::Extended, 82},
    {"Delete", SDLK_DELETE, KMOD_NONE, Kind::Extended, 83},
    {"F1", SDLK_F1, KMOD_NONE, Kind::Extended, 59},
    {"F10", SDLK_F10, KMOD_NONE, Kind::Extended, 68},
    {"F11", SDLK_F11, KMOD_NONE, Kind::Extended, 133},
    {"F12", SDLK_F12, KMOD_NONE, Kind::Extended, 134},
    {"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, Kind::Extended, 72},
    {"keypad . without Num Lock is Delete", SDLK_KP_PERIOD, KMOD_NONE, Kind::Extended, 83},
    {"keypad 8 with Num Lock types its digit", SDLK_KP_8, KMOD_NUM, Kind::None, 0},
    {"Alt+Q", SDLK_q, KMOD_LALT, Kind::Extended, 16},
    {"Alt+P", SDLK_p, KMOD_LALT, Kind::Extended, 25},
    {"Alt+A", SDLK_a, KMOD_LALT, Kind::Extended, 30},
    {"Alt+D acts as Space in the demo", SDLK_d, KMOD_LALT, Kind::Extended, 32},
    {"Alt+L", SDLK_l, KMOD_LALT, Kind::Extended, 38},
    {"Alt+Z", SDLK_z, KMOD_LALT, Kind::Extended, 44},
    {"Alt+M", SDLK_m, KMOD_LALT, Kind::Extended, 50},
    {"Alt+Shift+W", SDLK_w, KMOD_LALT | KMOD_LSHIFT, Kind::Extended, 17},
    {"Alt+1", SDLK_1, KMOD_LALT, Kind::Extended, 120},
    {"Alt+0", SDLK_0, KMOD_LALT, Kind::Extended, 129},
    {"AltGr+Q types its character", SDLK_q, KMOD_RALT, Kind::None, 0},
    {"Ctrl+C", SDLK_c, KMOD_LCTRL, Kind::Break, 0},
    {"Ctrl+Pause", SDLK_PAUSE, KMOD_RCTRL, Kind::Break, 0},
    {"Pause alone", SDLK_PAUSE, KMOD_NONE, Kind::None, 0},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, Kind::Character, 1},
    {"Ctrl+Z", SDLK_z, KMOD_RCTRL, Kind::Character, 26},
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, Kind::ToggleFullscreen, 0},
    {"AltGr+Enter", SDLK_RETURN, KMOD_RALT, Kind::ToggleFullscreen, 0},
    {"a letter types its character", SDLK_m, KMOD_NONE, Kind::None, 0},
    {"Shift+letter types its character", SDLK_m, KMOD_LSHIFT | KMOD_CAPS, Kind::None, 0},
    {"Space types its character", SDLK_SPACE, KMOD_NONE, Kind::None, 0},
    {"a modifier alone", SDLK_LSHIFT, KMOD_LSHIFT, Kind::None, 0},
};

TEST(WindowKeys, PressesBecomeBiosKeys) {
  for (const PressCase& c : PressCases) {
    const PcKeyPress press = WindowKeyForPress(c.key, c.mod);
    EXPECT_EQ(KindOf(press), c.kind) << c.name;
    // Only these two kinds carry a code that the table states; for Break and ToggleFullscreen the
    // kind alone is checked.
    if (c.kind == Kind::Character || c.kind == Kind::Extended) {
      EXPECT_EQ(press.key.code, c.code) << c.name;
    }
  }
}

}  // namespace
