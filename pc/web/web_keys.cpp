#include "pc/web/web_keys.h"

#include <cstring>

namespace {

struct NamedKey {
  const char* name;
  SDL_Keycode key;
};

// The keypad by its place (KeyboardEvent's code), so that Num Lock decides as in the window.
constexpr NamedKey KeypadCodes[] = {
    {"Numpad0", SDLK_KP_0},
    {"Numpad1", SDLK_KP_1},
    {"Numpad2", SDLK_KP_2},
    {"Numpad3", SDLK_KP_3},
    {"Numpad4", SDLK_KP_4},
    {"Numpad5", SDLK_KP_5},
    {"Numpad6", SDLK_KP_6},
    {"Numpad7", SDLK_KP_7},
    {"Numpad8", SDLK_KP_8},
    {"Numpad9", SDLK_KP_9},
    {"NumpadDecimal", SDLK_KP_PERIOD},
    {"NumpadEnter", SDLK_KP_ENTER},
};

// Keys that type no character, by KeyboardEvent's key. Ctrl+Pause is "Cancel" on some systems.
constexpr NamedKey NamedKeys[] = {
    {"Enter", SDLK_RETURN},
    {"Escape", SDLK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"F1", SDLK_F1},
    {"F2", SDLK_F2},
    {"F3", SDLK_F3},
    {"F4", SDLK_F4},
    {"F5", SDLK_F5},
    {"F6", SDLK_F6},
    {"F7", SDLK_F7},
    {"F8", SDLK_F8},
    {"F9", SDLK_F9},
    {"F10", SDLK_F10},
    {"F11", SDLK_F11},
    {"F12", SDLK_F12},
    {"Home", SDLK_HOME},
    {"End", SDLK_END},
    {"PageUp", SDLK_PAGEUP},
    {"PageDown", SDLK_PAGEDOWN},
    {"ArrowUp", SDLK_UP},
    {"ArrowDown", SDLK_DOWN},
    {"ArrowLeft", SDLK_LEFT},
    {"ArrowRight", SDLK_RIGHT},
    {"Insert", SDLK_INSERT},
    {"Delete", SDLK_DELETE},
    {"Pause", SDLK_PAUSE},
    {"Cancel", SDLK_PAUSE},
};

template <size_t N>
SDL_Keycode Find(const NamedKey (&table)[N], const char* name) {
  for (const NamedKey& entry : table) {
    if (std::strcmp(entry.name, name) == 0) return entry.key;
  }
  return SDLK_UNKNOWN;
}

// The one character a key's name is, or 0 when it is a word (Shift, Dead, ArrowUp, ...).
char32_t OnlyCharacter(const char* utf8) {
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  if (text[0] == 0) return 0;
  int length = 1;
  while ((text[length] & 0xC0) == 0x80) ++length;
  if (text[length] != 0) return 0;
  if (length == 1) return text[0];
  char32_t c = text[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (text[i] & 0x3F);
  return c;
}

// A character key's code is its character, a letter's in lower case, as SDL gives it.
SDL_Keycode CharacterKey(char32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<SDL_Keycode>(c - 'A' + 'a');
  return static_cast<SDL_Keycode>(c);
}

uint16_t SdlModifiers(unsigned modifiers) {
  uint16_t mod = KMOD_NONE;
  if ((modifiers & WebShift) != 0) mod |= KMOD_LSHIFT;
  if ((modifiers & WebCtrl) != 0) mod |= KMOD_LCTRL;
  if ((modifiers & WebAlt) != 0) mod |= KMOD_LALT;
  if ((modifiers & WebNumLock) != 0) mod |= KMOD_NUM;
  return mod;
}

}  // namespace

WebKeyPress WebKeyForPress(const char* key, const char* code, unsigned modifiers) {
  SDL_Keycode sdlKey = Find(KeypadCodes, code);
  if (sdlKey == SDLK_UNKNOWN) sdlKey = Find(NamedKeys, key);
  const char32_t character = OnlyCharacter(key);
  if (sdlKey == SDLK_UNKNOWN && character != 0) sdlKey = CharacterKey(character);
  WebKeyPress press{};
  if (sdlKey == SDLK_UNKNOWN) return press;
  press.key = WindowKeyForPress(sdlKey, SdlModifiers(modifiers));
  if (press.key.kind == WindowKeyKind::None && (modifiers & (WebCtrl | WebAlt)) == 0) {
    press.typed = WindowKeysForText(key);
  }
  return press;
}
