/*
 * Checks the two ways SDL keyboard input becomes keys for the machine. WindowKeyForPress turns a
 * key press with its modifiers into a character, an extended key, a break, a fullscreen switch or
 * nothing, and WindowKeysForText turns typed UTF-8 text into code page 437. The two divide the
 * work: a press that will also arrive as text must give None in the first, or it would be entered
 * twice.
 */
#include "pc/backends/window/window_keys.h"

#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = WindowKeyKind;

// One press and the key expected from it; code counts only for the Character and Extended kinds,
// and is 0 as a filler in the other rows.
struct PressCase {
  const char* name;
  SDL_Keycode key;
  uint16_t mod;
  Kind kind;
  uint8_t code;
};

// Extended codes follow the keyboard's rows, not the alphabet: Alt+Q is 16 and Alt+P, nine keys
// along, is 25. Ctrl with a letter gives its place in the alphabet instead, from 1 for A to 26 for
// Z, except that Ctrl+C is a break. The right Alt key is left to type characters, yet with Enter
// it switches fullscreen as the left one does.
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
    const WindowKey key = WindowKeyForPress(c.key, c.mod);
    EXPECT_EQ(key.kind, c.kind) << c.name;
    // For the other kinds only the kind is promised, so a change in their unused code does not
    // fail the test.
    if (c.kind == Kind::Character || c.kind == Kind::Extended) {
      EXPECT_EQ(key.code, c.code) << c.name;
    }
  }
}

// UTF-8 text as SDL hands it over, and the codes expected in order; an empty list means that
// nothing is typed.
struct TextCase {
  const char* text;
  std::vector<uint8_t> codes;
};

// Two literals are split before their a because a hex escape takes in every hex digit that
// follows, and a is one. What cannot be converted is dropped without ending the text: after a lone
// C3 byte the a still gives 97. The control character 7F gives nothing either.
const TextCase TextCases[] = {
    {"M", {77}},
    {"m", {109}},
    {"S", {83}},
    {" ", {32}},
    {"~", {126}},
    {"\xC3\xB1", {0xA4}},                                            // ñ
    {"\xC3\xA9\xC3\xA1\xC3\xB3\xC3\xBA", {0x82, 0xA0, 0xA2, 0xA3}},  // éáóú
    {"\xC2\xBF\xC2\xA1", {0xA8, 0xAD}},                              // ¿¡
    {"\xC3\x87", {0x80}},                                            // Ç, first of the upper half
    {"\xC2\xA0", {0xFF}},                                            // no-break space, last of it
    {"\xE2\x96\x91\xE2\x88\x9A", {0xB0, 0xFB}},                      // ░√
    {"\xE2\x82\xAC", {}},                                            // € is not in code page 437
    {"\xF0\x9F\x98\x80"
     "a",
     {97}},  // nor is an emoji; the rest still counts
    {"\xC3"
     "a",
     {97}},  // a broken sequence is skipped
    {"\x7F", {}},
    {"ab", {97, 98}},
};

TEST(WindowKeys, TypedTextBecomesCodePage437) {
  for (const TextCase& c : TextCases) {
    // Only the first count entries of codes are compared, as the rest are not part of the result.
    const WindowTypedKeys keys = WindowKeysForText(c.text);
    EXPECT_EQ(std::vector<uint8_t>(keys.codes, keys.codes + keys.count), c.codes) << c.text;
  }
}

}  // namespace
