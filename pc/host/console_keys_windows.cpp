/*
 * Turns a console key press into the PC's key in two steps. ConsoleHostPress names the key and its
 * modifiers from the virtual-key code and the control-key state; ConsoleKey hands that to
 * PcKeyForPress and, where no key comes of it, falls back on the character typed. Nothing is kept
 * from one press to the next.
 */
#include "pc/host/console_keys_windows.h"

#include <windows.h>

#include "pc/cp437.h"

namespace {

struct NamedKey {
  uint16_t virtualKey;
  HostKey key;
};

constexpr NamedKey NamedKeys[] = {
    {VK_RETURN, HostKey::Enter},
    {VK_ESCAPE, HostKey::Escape},
    {VK_BACK, HostKey::Backspace},
    {VK_TAB, HostKey::Tab},
    {VK_PAUSE, HostKey::Pause},
    {VK_CANCEL, HostKey::Pause},
    {VK_F1, HostKey::F1},
    {VK_F2, HostKey::F2},
    {VK_F3, HostKey::F3},
    {VK_F4, HostKey::F4},
    {VK_F5, HostKey::F5},
    {VK_F6, HostKey::F6},
    {VK_F7, HostKey::F7},
    {VK_F8, HostKey::F8},
    {VK_F9, HostKey::F9},
    {VK_F10, HostKey::F10},
    {VK_F11, HostKey::F11},
    {VK_F12, HostKey::F12},
    {VK_HOME, HostKey::Home},
    {VK_END, HostKey::End},
    {VK_PRIOR, HostKey::PageUp},
    {VK_NEXT, HostKey::PageDown},
    {VK_UP, HostKey::Up},
    {VK_DOWN, HostKey::Down},
    {VK_LEFT, HostKey::Left},
    {VK_RIGHT, HostKey::Right},
    {VK_INSERT, HostKey::Insert},
    {VK_DELETE, HostKey::Delete},
    {VK_NUMPAD0, HostKey::Keypad0},
    {VK_NUMPAD1, HostKey::Keypad1},
    {VK_NUMPAD2, HostKey::Keypad2},
    {VK_NUMPAD3, HostKey::Keypad3},
    {VK_NUMPAD4, HostKey::Keypad4},
    {VK_NUMPAD5, HostKey::Keypad5},
    {VK_NUMPAD6, HostKey::Keypad6},
    {VK_NUMPAD7, HostKey::Keypad7},
    {VK_NUMPAD8, HostKey::Keypad8},
    {VK_NUMPAD9, HostKey::Keypad9},
    {VK_DECIMAL, HostKey::KeypadPeriod},
};

// The console reports AltGr as the right Alt with the left Ctrl.
unsigned ModifiersOf(uint32_t state) {
  unsigned modifiers = 0;
  const bool altGr = (state & RIGHT_ALT_PRESSED) != 0;
  if ((state & SHIFT_PRESSED) != 0) modifiers |= HostShift;
  // Left Ctrl counts only without the right Alt, so that AltGr is not taken for Ctrl as well;
  // right Ctrl counts even with AltGr held.
  if ((state & RIGHT_CTRL_PRESSED) != 0 || ((state & LEFT_CTRL_PRESSED) != 0 && !altGr)) {
    modifiers |= HostCtrl;
  }
  if ((state & LEFT_ALT_PRESSED) != 0) modifiers |= HostAlt;
  if (altGr) modifiers |= HostAltGr;
  if ((state & NUMLOCK_ON) != 0) modifiers |= HostNumLock;
  return modifiers;
}

}  // namespace

HostPress ConsoleHostPress(const ConsoleKeyPress& press) {
  HostPress named;
  named.modifiers = ModifiersOf(press.modifiers);
  // Both Enter keys send VK_RETURN and differ only in ENHANCED_KEY, so this test comes before the
  // table, which would name either of them Enter.
  if (press.virtualKey == VK_RETURN && (press.modifiers & ENHANCED_KEY) != 0) {
    named.key = HostKey::KeypadEnter;
    return named;
  }
  for (const NamedKey& entry : NamedKeys) {
    if (entry.virtualKey == press.virtualKey) {
      named.key = entry.key;
      return named;
    }
  }
  const bool letter = press.virtualKey >= 'A' && press.virtualKey <= 'Z';
  const bool digit = press.virtualKey >= '0' && press.virtualKey <= '9';
  // A letter's virtual key is its capital's code whether or not Shift is down: 'A' (65) becomes
  // 'a' (97), and Shift is told by the modifiers alone.
  if (letter || digit) {
    named.key = HostKey::Character;
    named.character = letter ? press.virtualKey - 'A' + 'a' : press.virtualKey;
  }
  return named;
}

PcKey ConsoleKey(const ConsoleKeyPress& press) {
  const PcKeyPress mapped = PcKeyForPress(ConsoleHostPress(press));
  if (mapped.key.kind != PcKeyKind::None || press.character == 0) return mapped.key;
  // A character that code page 437 lacks gives 0 here, and the press then yields an empty key.
  const uint8_t code = Cp437FromUnicode(press.character);
  return code != 0 ? CharacterKey(code) : PcKey{};
}
