#include "pc/host/console_keys_windows.h"

#include <windows.h>

#include "pc/cp437.h"
#include "pc/keycodes.h"

namespace {

void AppendExtended(std::string& keys, uint8_t code) {
  keys += '\0';
  keys += static_cast<char>(code);
}

// The extended code of a key that has no character, or 0.
uint8_t ExtendedCode(uint16_t virtualKey) {
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return KeyF1 + (virtualKey - VK_F1);
  switch (virtualKey) {
    case VK_F11:
      return KeyF11;
    case VK_F12:
      return KeyF12;
    case VK_UP:
      return KeyUp;
    case VK_DOWN:
      return KeyDown;
    case VK_LEFT:
      return KeyLeft;
    case VK_RIGHT:
      return KeyRight;
    case VK_HOME:
      return KeyHome;
    case VK_END:
      return KeyEnd;
    case VK_PRIOR:
      return KeyPageUp;
    case VK_NEXT:
      return KeyPageDown;
    case VK_INSERT:
      return KeyInsert;
    case VK_DELETE:
      return KeyDelete;
    default:
      return 0;
  }
}

// Alt alone, not AltGr (which the console reports as right Alt with left Ctrl).
bool AltHeld(uint32_t modifiers) {
  const bool alt = (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool altGr = (modifiers & RIGHT_ALT_PRESSED) != 0 && (modifiers & LEFT_CTRL_PRESSED) != 0;
  return alt && !altGr;
}

}  // namespace

void AppendConsoleKey(const ConsoleKeyPress& press, std::string& keys) {
  if (press.virtualKey == VK_ESCAPE) {
    keys += static_cast<char>(KeyEsc);
    return;
  }
  if (AltHeld(press.modifiers) && press.virtualKey >= 'A' && press.virtualKey <= 'Z') {
    AppendExtended(keys, AltLetterCode(static_cast<char>(press.virtualKey)));
    return;
  }
  if (press.virtualKey == VK_TAB && (press.modifiers & SHIFT_PRESSED) != 0) {
    AppendExtended(keys, KeyShiftTab);
    return;
  }
  if (const uint8_t code = ExtendedCode(press.virtualKey); code != 0) {
    AppendExtended(keys, code);
    return;
  }
  if (press.character == 0) return;
  const uint8_t byte = press.character < 0x80 ? static_cast<uint8_t>(press.character)
                                              : Cp437FromUnicode(press.character);
  if (byte != 0) keys += static_cast<char>(byte);
}
