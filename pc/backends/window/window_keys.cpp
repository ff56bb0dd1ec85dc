/*
 * Turns an SDL key press, or typed text, into keys of the PC. A press is tried as the full-screen
 * key, then with Ctrl, then with left Alt, then as a plain key, and the first match wins. A result
 * of kind None means that the press has no key of its own and its typed text must supply one. Text
 * takes a separate path, from UTF-8 to code page 437. No state is kept between calls.
 */
#include "pc/backends/window/window_keys.h"

#include "pc/cp437.h"
#include "pc/keycodes.h"

namespace {

constexpr uint16_t LeftAlt = KMOD_LALT;  // the right one is AltGr on most layouts
constexpr uint16_t AnyAlt = KMOD_ALT;
constexpr uint16_t AnyCtrl = KMOD_CTRL;
constexpr uint16_t AnyShift = KMOD_SHIFT;
constexpr uint16_t NumLock = KMOD_NUM;

constexpr WindowKey Character(uint8_t code) {
  return {WindowKeyKind::Character, code};
}
constexpr WindowKey Extended(uint8_t code) {
  return {WindowKeyKind::Extended, code};
}

struct KeyCode {
  SDL_Keycode key;
  uint8_t code;
};

// Keys without a character code, with their BIOS extended codes.
constexpr KeyCode ExtendedKeys[] = {
    {SDLK_F1, KeyF1},         {SDLK_F2, KeyF1 + 1},
    {SDLK_F3, KeyF1 + 2},     {SDLK_F4, KeyF1 + 3},
    {SDLK_F5, KeyF1 + 4},     {SDLK_F6, KeyF6},
    {SDLK_F7, KeyF6 + 1},     {SDLK_F8, KeyF6 + 2},
    {SDLK_F9, KeyF6 + 3},     {SDLK_F10, KeyF6 + 4},
    {SDLK_F11, KeyF11},       {SDLK_F12, KeyF12},
    {SDLK_HOME, KeyHome},     {SDLK_UP, KeyUp},
    {SDLK_PAGEUP, KeyPageUp}, {SDLK_LEFT, KeyLeft},
    {SDLK_RIGHT, KeyRight},   {SDLK_END, KeyEnd},
    {SDLK_DOWN, KeyDown},     {SDLK_PAGEDOWN, KeyPageDown},
    {SDLK_INSERT, KeyInsert}, {SDLK_DELETE, KeyDelete},
};

// The keypad without Num Lock: the same keys as the grey block. With Num Lock it types digits.
constexpr KeyCode KeypadKeys[] = {
    {SDLK_KP_7, KeyHome},        {SDLK_KP_8, KeyUp},       {SDLK_KP_9, KeyPageUp},
    {SDLK_KP_4, KeyLeft},        {SDLK_KP_6, KeyRight},    {SDLK_KP_1, KeyEnd},
    {SDLK_KP_2, KeyDown},        {SDLK_KP_3, KeyPageDown}, {SDLK_KP_0, KeyInsert},
    {SDLK_KP_PERIOD, KeyDelete},
};

// A key that is not in the table gives the default WindowKey, whose kind None reads as not found.
template <size_t N>
WindowKey FindExtended(const KeyCode (&table)[N], SDL_Keycode key) {
  for (const KeyCode& entry : table) {
    if (entry.key == key) return Extended(entry.code);
  }
  return {};
}

bool IsLetter(SDL_Keycode key) {
  return key >= SDLK_a && key <= SDLK_z;
}
bool IsDigit(SDL_Keycode key) {
  return key >= SDLK_0 && key <= SDLK_9;
}

WindowKey ForAltKey(SDL_Keycode key) {
  if (IsLetter(key)) return Extended(AltLetterCode(static_cast<char>(key)));
  if (key == SDLK_0) return Extended(KeyAlt0);
  // Alt+3 gives KeyAlt1 + 2; SDLK_0 sorts before SDLK_1, so it has to be taken out above.
  if (IsDigit(key)) return Extended(KeyAlt1 + (key - SDLK_1));
  return {};
}

WindowKey ForCtrlKey(SDL_Keycode key) {
  // Ctrl+C is taken before the letters, so it does not come out as character 3.
  if (key == SDLK_c || key == SDLK_PAUSE) return {WindowKeyKind::Break, 0};
  if (IsLetter(key)) return Character(key - SDLK_a + 1);  // Ctrl+A is 1 ... Ctrl+Z is 26
  return {};
}

WindowKey ForPlainKey(SDL_Keycode key, uint16_t mod) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Character(KeyEnter);
    case SDLK_ESCAPE:
      return Character(KeyEsc);
    case SDLK_BACKSPACE:
      return Character(KeyBackspace);
    case SDLK_TAB:
      return (mod & AnyShift) ? Extended(KeyShiftTab) : Character(KeyTab);
    default:
      break;
  }
  const WindowKey keypad = FindExtended(KeypadKeys, key);
  // With Num Lock on, the press gives None, so that the digit comes once, from the typed text.
  if (keypad.kind != WindowKeyKind::None) return (mod & NumLock) ? WindowKey{} : keypad;
  return FindExtended(ExtendedKeys, key);
}

// Decodes one UTF-8 character at `text`, moving past it; a malformed one reads as 0.
char32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    c = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 0; i < length; ++i) {
    // A byte that does not continue the character is left unread, and the next call starts on it.
    // The terminating zero fails this test too, so a cut-off character cannot run past the end.
    if ((*text & 0xC0) != 0x80) return 0;
    // Six bits a byte: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    c = (c << 6) | (*text++ & 0x3F);
  }
  return c;
}

}  // namespace

WindowKey WindowKeyForPress(SDL_Keycode key, uint16_t mod) {
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  // Tested first, since ForPlainKey would give Alt+Enter to the program as a plain Enter.
  if (enter && (mod & AnyAlt)) return {WindowKeyKind::ToggleFullscreen, 0};
  if (mod & AnyCtrl) {
    const WindowKey ctrl = ForCtrlKey(key);
    // Ctrl combinations without a code fall through, so Ctrl+F1 gives the same key as F1.
    if (ctrl.kind != WindowKeyKind::None) return ctrl;
  }
  // Right Alt does not count here, so an AltGr letter is left to its text.
  if (mod & LeftAlt) {
    const WindowKey alt = ForAltKey(key);
    if (alt.kind != WindowKeyKind::None) return alt;
  }
  return ForPlainKey(key, mod);
}

bool PushWindowKey(const WindowKey& key, const PcWindowKeyboard& keyboard) {
  switch (key.kind) {
    case WindowKeyKind::Character:
      keyboard.pushKey(key.code);
      return true;
    case WindowKeyKind::Extended:
      keyboard.pushExtendedKey(key.code);
      return true;
    case WindowKeyKind::Break:
      keyboard.pushBreak();
      return true;
    case WindowKeyKind::ToggleFullscreen:
    case WindowKeyKind::None:
      break;
  }
  return false;
}

WindowTypedKeys WindowKeysForText(const char* utf8) {
  WindowTypedKeys keys{};
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  // Each pass reads at least one byte, so the loop ends; text beyond 32 codes is dropped.
  while (*text != 0 && keys.count < static_cast<int>(sizeof keys.codes)) {
    const uint8_t code = Cp437FromUnicode(NextCodePoint(text));
    if (code != 0) keys.codes[keys.count++] = code;
  }
  return keys;
}
