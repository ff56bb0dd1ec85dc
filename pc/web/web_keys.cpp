#include "pc/web/web_keys.h"

#include <cstring>

#include "pc/cp437.h"

namespace {

struct NamedKey {
  const char* name;
  HostKey key;
};

// The keypad by its place (KeyboardEvent's code), so that Num Lock decides as in the window.
constexpr NamedKey KeypadCodes[] = {
    {"Numpad0", HostKey::Keypad0},
    {"Numpad1", HostKey::Keypad1},
    {"Numpad2", HostKey::Keypad2},
    {"Numpad3", HostKey::Keypad3},
    {"Numpad4", HostKey::Keypad4},
    {"Numpad5", HostKey::Keypad5},
    {"Numpad6", HostKey::Keypad6},
    {"Numpad7", HostKey::Keypad7},
    {"Numpad8", HostKey::Keypad8},
    {"Numpad9", HostKey::Keypad9},
    {"NumpadDecimal", HostKey::KeypadPeriod},
    {"NumpadEnter", HostKey::KeypadEnter},
};

// Keys that type no character, by KeyboardEvent's key. Ctrl+Pause is "Cancel" on some systems.
constexpr NamedKey NamedKeys[] = {
    {"Enter", HostKey::Enter},
    {"Escape", HostKey::Escape},
    {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},
    {"F1", HostKey::F1},
    {"F2", HostKey::F2},
    {"F3", HostKey::F3},
    {"F4", HostKey::F4},
    {"F5", HostKey::F5},
    {"F6", HostKey::F6},
    {"F7", HostKey::F7},
    {"F8", HostKey::F8},
    {"F9", HostKey::F9},
    {"F10", HostKey::F10},
    {"F11", HostKey::F11},
    {"F12", HostKey::F12},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown},
    {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},
    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},
    {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"Pause", HostKey::Pause},
    {"Cancel", HostKey::Pause},
};

template <size_t N>
HostKey Find(const NamedKey (&table)[N], const char* name) {
  for (const NamedKey& entry : table) {
    if (std::strcmp(entry.name, name) == 0) return entry.key;
  }
  return HostKey::Other;
}

// The one character a key's name is, or 0 when it is a word (Shift, Dead, ArrowUp, ...).
char32_t OnlyCharacter(const char* name) {
  if (*name == 0) return 0;
  const char32_t c = NextUtf8Character(name);
  return *name == 0 ? c : 0;
}

unsigned HostModifiers(unsigned modifiers) {
  unsigned host = 0;
  if ((modifiers & WebShift) != 0) host |= HostShift;
  if ((modifiers & WebCtrl) != 0) host |= HostCtrl;
  if ((modifiers & WebAlt) != 0) host |= HostAlt;
  if ((modifiers & WebNumLock) != 0) host |= HostNumLock;
  return host;
}

// A key of the main block is named by its character, a letter's in lower case.
HostPress NamePress(const char* key, const char* code, unsigned modifiers) {
  HostPress press;
  press.modifiers = HostModifiers(modifiers);
  press.key = Find(KeypadCodes, code);
  if (press.key == HostKey::Other) press.key = Find(NamedKeys, key);
  const char32_t character = OnlyCharacter(key);
  if (press.key == HostKey::Other && character != 0) {
    press.key = HostKey::Character;
    press.character = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
  }
  return press;
}

}  // namespace

WebKeyPress WebKeyForPress(const char* key, const char* code, unsigned modifiers) {
  WebKeyPress press{};
  press.press = PcKeyForPress(NamePress(key, code, modifiers));
  const bool ownKey = press.press.key.kind != PcKeyKind::None || press.press.toggleFullscreen;
  if (!ownKey && (modifiers & (WebCtrl | WebAlt)) == 0 && OnlyCharacter(key) != 0) {
    press.typed = PcKeysForText(key);
  }
  return press;
}
