// The PC keyboard's codes that more than one part needs: the character codes of the keys the
// machine and the programs act on, the extended codes of keys without a character code,
// Alt+letter, and the key press that the terminal, the window and the page hand the keyboard.
#pragma once

#include <cstdint>

// A key press of the PC: a key with a character code; a key without one, which reads as 0 and
// then its extended code (the key's scan code, or one of its own for a combination); or
// Ctrl-Break, which is no key but a request to stop. None is no key of the PC's.
enum class PcKeyKind : uint8_t { None, Character, Extended, Break };

struct PcKey {
  PcKeyKind kind = PcKeyKind::None;
  uint8_t code = 0;  // the character code or the extended code

  bool operator==(const PcKey&) const = default;
};

constexpr PcKey CharacterKey(uint8_t code) {
  return {PcKeyKind::Character, code};
}
constexpr PcKey ExtendedKey(uint8_t code) {
  return {PcKeyKind::Extended, code};
}
inline constexpr PcKey BreakKey = {PcKeyKind::Break, 0};

inline constexpr uint8_t KeyBackspace = 8;
inline constexpr uint8_t KeyTab = 9;
inline constexpr uint8_t KeyEnter = 13;
inline constexpr uint8_t KeyEsc = 27;
inline constexpr uint8_t KeySpace = 32;
inline constexpr uint8_t KeyCtrlBreak = 3;  // in a key stream: Ctrl-Break, not a key

// Extended codes: the key reads as 0, then this code.
inline constexpr uint8_t KeyCtrlAt = 3;  // Ctrl+@ (NUL) has no character code
inline constexpr uint8_t KeyShiftTab = 15;
inline constexpr uint8_t KeyF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr uint8_t KeyF6 = 64;
inline constexpr uint8_t KeyHome = 71;
inline constexpr uint8_t KeyUp = 72;
inline constexpr uint8_t KeyPageUp = 73;
inline constexpr uint8_t KeyLeft = 75;
inline constexpr uint8_t KeyRight = 77;
inline constexpr uint8_t KeyEnd = 79;
inline constexpr uint8_t KeyDown = 80;
inline constexpr uint8_t KeyPageDown = 81;
inline constexpr uint8_t KeyInsert = 82;
inline constexpr uint8_t KeyDelete = 83;
inline constexpr uint8_t KeyAlt1 = 120;  // Alt+1 to Alt+9 are 120 to 128, Alt+0 is 129
inline constexpr uint8_t KeyAlt0 = 129;
inline constexpr uint8_t KeyF11 = 133;
inline constexpr uint8_t KeyF12 = 134;

// Alt+letter has no character code; its extended code is the letter key's scan code.
inline uint8_t AltLetterCode(char letter) {
  constexpr uint8_t LetterScanCode[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return LetterScanCode[(letter | 0x20) - 'a'];
}
