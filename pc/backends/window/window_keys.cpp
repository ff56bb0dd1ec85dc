#include "pc/backends/window/window_keys.h"

namespace {

struct NamedKey {
  SDL_Keycode sdl;
  HostKey key;
};

// The keys that SDL's codes name as they stand; the others of the main block are their
// characters.
constexpr NamedKey NamedKeys[] = {
    {SDLK_RETURN, HostKey::Enter},
    {SDLK_ESCAPE, HostKey::Escape},
    {SDLK_BACKSPACE, HostKey::Backspace},
    {SDLK_TAB, HostKey::Tab},
    {SDLK_PAUSE, HostKey::Pause},
    {SDLK_F1, HostKey::F1},
    {SDLK_F2, HostKey::F2},
    {SDLK_F3, HostKey::F3},
    {SDLK_F4, HostKey::F4},
    {SDLK_F5, HostKey::F5},
    {SDLK_F6, HostKey::F6},
    {SDLK_F7, HostKey::F7},
    {SDLK_F8, HostKey::F8},
    {SDLK_F9, HostKey::F9},
    {SDLK_F10, HostKey::F10},
    {SDLK_F11, HostKey::F11},
    {SDLK_F12, HostKey::F12},
    {SDLK_HOME, HostKey::Home},
    {SDLK_END, HostKey::End},
    {SDLK_PAGEUP, HostKey::PageUp},
    {SDLK_PAGEDOWN, HostKey::PageDown},
    {SDLK_UP, HostKey::Up},
    {SDLK_DOWN, HostKey::Down},
    {SDLK_LEFT, HostKey::Left},
    {SDLK_RIGHT, HostKey::Right},
    {SDLK_INSERT, HostKey::Insert},
    {SDLK_DELETE, HostKey::Delete},
    {SDLK_KP_0, HostKey::Keypad0},
    {SDLK_KP_1, HostKey::Keypad1},
    {SDLK_KP_2, HostKey::Keypad2},
    {SDLK_KP_3, HostKey::Keypad3},
    {SDLK_KP_4, HostKey::Keypad4},
    {SDLK_KP_5, HostKey::Keypad5},
    {SDLK_KP_6, HostKey::Keypad6},
    {SDLK_KP_7, HostKey::Keypad7},
    {SDLK_KP_8, HostKey::Keypad8},
    {SDLK_KP_9, HostKey::Keypad9},
    {SDLK_KP_PERIOD, HostKey::KeypadPeriod},
    {SDLK_KP_ENTER, HostKey::KeypadEnter},
};

struct NamedModifier {
  uint16_t sdl;
  unsigned modifier;
};

constexpr NamedModifier Modifiers[] = {
    {KMOD_SHIFT, HostShift}, {KMOD_CTRL, HostCtrl},   {KMOD_LALT, HostAlt},
    {KMOD_RALT, HostAltGr},  {KMOD_NUM, HostNumLock},
};

// A key of the main block has its character as its code, a letter's in lower case; the codes of
// the other keys have SDLK_SCANCODE_MASK set.
HostPress NamePress(SDL_Keycode key, uint16_t mod) {
  HostPress press;
  for (const NamedModifier& modifier : Modifiers) {
    if ((mod & modifier.sdl) != 0) press.modifiers |= modifier.modifier;
  }
  for (const NamedKey& named : NamedKeys) {
    if (named.sdl == key) {
      press.key = named.key;
      return press;
    }
  }
  if (key > 0 && (key & SDLK_SCANCODE_MASK) == 0) {
    press.key = HostKey::Character;
    press.character = static_cast<char32_t>(key);
  }
  return press;
}

}  // namespace

PcKeyPress WindowKeyForPress(SDL_Keycode key, uint16_t mod) {
  return PcKeyForPress(NamePress(key, mod));
}
