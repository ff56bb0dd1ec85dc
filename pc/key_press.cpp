/*
 * Turns a host key press into at most one key of the PC, trying the combinations in a fixed order:
 * Enter with Alt or AltGr, then Ctrl, then Alt, then the key by itself. A step that has no key for
 * the press yields kind None and the next one is tried; None at the end leaves the press to its
 * text, which PcKeysForText turns into character codes. Nothing is kept between calls.
 */
#include "pc/key_press.h"

#include "pc/cp437.h"

namespace {

struct KeyCode {
  HostKey key;
  uint8_t code;
};

// Keys without a character code, with their BIOS extended codes.
constexpr KeyCode ExtendedKeys[] = {
    {HostKey::F1, KeyF1},         {HostKey::F2, KeyF1 + 1},
    {HostKey::F3, KeyF1 + 2},     {HostKey::F4, KeyF1 + 3},
    {HostKey::F5, KeyF1 + 4},     {HostKey::F6, KeyF6},
    {HostKey::F7, KeyF6 + 1},     {HostKey::F8, KeyF6 + 2},
    {HostKey::F9, KeyF6 + 3},     {HostKey::F10, KeyF6 + 4},
    {HostKey::F11, KeyF11},       {HostKey::F12, KeyF12},
    {HostKey::Home, KeyHome},     {HostKey::Up, KeyUp},
    {HostKey::PageUp, KeyPageUp}, {HostKey::Left, KeyLeft},
    {HostKey::Right, KeyRight},   {HostKey::End, KeyEnd},
    {HostKey::Down, KeyDown},     {HostKey::PageDown, KeyPageDown},
    {HostKey::Insert, KeyInsert}, {HostKey::Delete, KeyDelete},
};

// The keypad without Num Lock: the same keys as the grey block. With Num Lock it types digits.
constexpr KeyCode KeypadKeys[] = {
    {HostKey::Keypad7, KeyHome},   {HostKey::Keypad8, KeyUp},
    {HostKey::Keypad9, KeyPageUp}, {HostKey::Keypad4, KeyLeft},
    {HostKey::Keypad6, KeyRight},  {HostKey::Keypad1, KeyEnd},
    {HostKey::Keypad2, KeyDown},   {HostKey::Keypad3, KeyPageDown},
    {HostKey::Keypad0, KeyInsert}, {HostKey::KeypadPeriod, KeyDelete},
};

template <size_t N>
PcKey FindExtended(const KeyCode (&table)[N], HostKey key) {
  for (const KeyCode& entry : table) {
    if (entry.key == key) return ExtendedKey(entry.code);
  }
  return {};
}

// Lower case only, which keeps the index into AltLetterCode's 26 entries and the Ctrl codes 1 to
// 26 in range.
bool IsLetter(const HostPress& press) {
  return press.key == HostKey::Character && press.character >= 'a' && press.character <= 'z';
}
bool IsDigit(const HostPress& press) {
  return press.key == HostKey::Character && press.character >= '0' && press.character <= '9';
}

PcKey ForAltKey(const HostPress& press) {
  if (IsLetter(press)) return ExtendedKey(AltLetterCode(static_cast<char>(press.character)));
  // Zero goes before the other digits because its code follows theirs: '5' gives 120 + 4 = 124,
  // but '0' would give 119 instead of 129.
  if (press.key == HostKey::Character && press.character == '0') return ExtendedKey(KeyAlt0);
  if (IsDigit(press)) return ExtendedKey(KeyAlt1 + (press.character - '1'));
  return {};
}

PcKey ForCtrlKey(const HostPress& press) {
  // Tested ahead of the letters, where Ctrl+C would become the character code 3 and not a break.
  const bool c = press.key == HostKey::Character && press.character == 'c';
  if (c || press.key == HostKey::Pause) return BreakKey;
  // Ctrl+A is 1 ... Ctrl+Z is 26
  if (IsLetter(press)) return CharacterKey(static_cast<uint8_t>(press.character - 'a' + 1));
  return {};
}

PcKey ForPlainKey(const HostPress& press) {
  switch (press.key) {
    case HostKey::Enter:
    case HostKey::KeypadEnter:
      return CharacterKey(KeyEnter);
    case HostKey::Escape:
      return CharacterKey(KeyEsc);
    case HostKey::Backspace:
      return CharacterKey(KeyBackspace);
    case HostKey::Tab:
      return (press.modifiers & HostShift) != 0 ? ExtendedKey(KeyShiftTab) : CharacterKey(KeyTab);
    default:
      break;
  }
  const PcKey keypad = FindExtended(KeypadKeys, press.key);
  if (keypad.kind != PcKeyKind::None) {
    // With Num Lock the key is left to its text; a code here as well would stand in the digit's
    // way.
    return (press.modifiers & HostNumLock) != 0 ? PcKey{} : keypad;
  }
  return FindExtended(ExtendedKeys, press.key);
}

}  // namespace

PcKeyPress PcKeyForPress(const HostPress& press) {
  const bool enter = press.key == HostKey::Enter || press.key == HostKey::KeypadEnter;
  // Comes before the Ctrl and plain steps, so Ctrl+Alt+Enter toggles too and the program gets no
  // Enter.
  if (enter && (press.modifiers & (HostAlt | HostAltGr)) != 0) return {{}, true};
  if ((press.modifiers & HostCtrl) != 0) {
    const PcKey ctrl = ForCtrlKey(press);
    if (ctrl.kind != PcKeyKind::None) return {ctrl};
  }
  if ((press.modifiers & HostAlt) != 0) {
    const PcKey alt = ForAltKey(press);
    if (alt.kind != PcKeyKind::None) return {alt};
  }
  // Ctrl and Alt no longer count here: Alt+F1 gives the same 59 as F1.
  return {ForPlainKey(press)};
}

PcTypedKeys PcKeysForText(const char* utf8) {
  PcTypedKeys keys{};
  // Text beyond 32 codes is dropped; skipped characters take no room.
  while (*utf8 != 0 && keys.count < static_cast<int>(sizeof keys.codes)) {
    const uint8_t code = Cp437FromUnicode(NextUtf8Character(utf8));
    // A 0 must not get through: in the key stream it announces an extended code.
    if (code != 0) keys.codes[keys.count++] = code;
  }
  return keys;
}
