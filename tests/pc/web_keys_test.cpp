/*
 * Runs a table of browser key presses through WebKeyForPress and checks both halves of each
 * answer: the key the press becomes, sorted into a PressKind by KindOf, and the bytes it types. A
 * row expects a key, typed bytes, or neither, but not both together. The page's key, code and
 * modifiers go in as plain values, so no browser is needed.
 */
#include "pc/web/web_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/press_kind.h"

namespace {

using Kind = PressKind;

// One press and its expected answer. A row of kind None has keyCode 0, and its typed list may be
// empty, as for Shift alone.
struct WebCase {
  const char* name;
  const char* key;  // KeyboardEvent's key and code, as the page passes them
  const char* code;
  unsigned modifiers;
  Kind kind;
  uint8_t keyCode;             // of a key of its own
  std::vector<uint8_t> typed;  // else what it types
};

// Rows with the same key or code differ by their modifiers: KeyM types 'm' alone and 'M' with
// Shift, but with Alt becomes extended code 50. The UTF-8 pair C3 B1 is ñ, which is A4 in code
// page 437; the euro sign has no place there, so it types nothing.
const WebCase Cases[] = {
    {"Enter", "Enter", "Enter", 0, Kind::Character, 13, {}},
    {"keypad Enter", "Enter", "NumpadEnter", WebNumLock, Kind::Character, 13, {}},
    {"Esc", "Escape", "Escape", 0, Kind::Character, 27, {}},
    {"Space types", " ", "Space", 0, Kind::None, 0, {32}},
    {"m types", "m", "KeyM", 0, Kind::None, 0, {'m'}},
    {"Shift+M types M", "M", "KeyM", WebShift, Kind::None, 0, {'M'}},
    {"a letter of the layout", "\xC3\xB1", "Semicolon", 0, Kind::None, 0, {0xA4}},
    {"no such character in code page 437", "\xE2\x82\xAC", "KeyE", 0, Kind::None, 0, {}},
    {"Right arrow", "ArrowRight", "ArrowRight", 0, Kind::Extended, 77, {}},
    {"Delete", "Delete", "Delete", 0, Kind::Extended, 83, {}},
    {"F1", "F1", "F1", 0, Kind::Extended, 59, {}},
    {"Shift+Tab", "Tab", "Tab", WebShift, Kind::Extended, 15, {}},
    {"keypad 7 without Num Lock", "Home", "Numpad7", 0, Kind::Extended, 71, {}},
    {"keypad 7 with Num Lock types", "7", "Numpad7", WebNumLock, Kind::None, 0, {'7'}},
    {"Ctrl+C", "c", "KeyC", WebCtrl, Kind::Break, 0, {}},
    {"Ctrl+Pause", "Pause", "Pause", WebCtrl, Kind::Break, 0, {}},
    {"Ctrl+Pause named Cancel", "Cancel", "Pause", WebCtrl, Kind::Break, 0, {}},
    {"Ctrl+A", "a", "KeyA", WebCtrl, Kind::Character, 1, {}},
    {"Ctrl+- types nothing", "-", "Minus", WebCtrl, Kind::None, 0, {}},
    {"Alt+M", "m", "KeyM", WebAlt, Kind::Extended, 50, {}},
    {"Alt+Enter", "Enter", "Enter", WebAlt, Kind::ToggleFullscreen, 0, {}},
    {"Shift alone", "Shift", "ShiftLeft", WebShift, Kind::None, 0, {}},
    {"a dead key", "Dead", "Quote", 0, Kind::None, 0, {}},
    {"Pause alone types nothing", "Pause", "Pause", 0, Kind::None, 0, {}},
    {"keypad 5 without Num Lock types nothing", "Clear", "Numpad5", 0, Kind::None, 0, {}},
    {"Alt+keypad 5 with Num Lock", "5", "Numpad5", WebAlt | WebNumLock, Kind::None, 0, {}},
    {"Alt+1", "1", "Digit1", WebAlt, Kind::Extended, 120, {}},
    {"AltGr is not Alt: it types", "@", "KeyQ", 0, Kind::None, 0, {'@'}},
    {"Ctrl+Shift+A", "A", "KeyA", WebCtrl | WebShift, Kind::Character, 1, {}},
};

TEST(WebKeys, PressesBecomeTheWindowsKeys) {
  for (const WebCase& c : Cases) {
    SCOPED_TRACE(c.name);
    const WebKeyPress press = WebKeyForPress(c.key, c.code, c.modifiers);
    EXPECT_EQ(KindOf(press.press), c.kind);
    // A press of kind None has no key whose code could be compared. Break and ToggleFullscreen are
    // compared too, and must carry code 0.
    if (c.kind != Kind::None) {
      EXPECT_EQ(press.press.key.code, c.keyCode);
    }
    // Compared for every row, so a press that becomes a key must type nothing as well: Ctrl+A
    // gives code 1 and an empty list.
    EXPECT_EQ(std::vector<uint8_t>(press.typed.codes, press.typed.codes + press.typed.count),
              c.typed);
  }
}

}  // namespace
