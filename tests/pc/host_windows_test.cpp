// The parts of the host that only Windows has: the console's key presses made the key stream,
// and host text, which is UTF-8 there, decoded for the terminal and the text screen (a byte of
// no character kept, but for those of 80h-9Fh, shown in caret notation).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "pc/host/console_keys_windows.h"
#include "pc/host/host_text.h"
#include "pc/keycodes.h"

namespace {

// One press and the key it must become. The name ends the test's own name, as in
// Keys/ConsoleKeyTest.BecomesThePcsKey/CtrlLetter, so googletest needs it unique in the table and
// made of letters, digits and underscores.
struct KeyCase {
  const char* name;
  ConsoleKeyPress press;
  // A default PcKey{} stands for a press that gives no key, such as Shift alone or a character
  // outside code page 437.
  PcKey key;
};

class ConsoleKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTest, BecomesThePcsKey) {
  const PcKey key = ConsoleKey(GetParam().press);
  // The kind matters as much as the code, since one number can serve both kinds: 77 as a character
  // is M, but as an extended key it reads as 0 and then 77.
  EXPECT_EQ(key.kind, GetParam().key.kind);
  EXPECT_EQ(key.code, GetParam().key.code);
}

// The console's own reports of each press: the virtual key, the character and the state of the
// modifiers (AltGr is the right Alt with the left Ctrl).
const KeyCase KeyCases[] = {
    {"Letter", {'A', u'a', 0}, CharacterKey('a')},
    {"ShiftedLetter", {'A', u'A', SHIFT_PRESSED}, CharacterKey('A')},
    {"Digit", {'7', u'7', 0}, CharacterKey('7')},
    {"Punctuation", {VK_OEM_PERIOD, u'.', 0}, CharacterKey('.')},
    {"Enter", {VK_RETURN, u'\r', 0}, CharacterKey(KeyEnter)},
    {"KeypadEnter", {VK_RETURN, u'\r', ENHANCED_KEY}, CharacterKey(KeyEnter)},
    {"Space", {VK_SPACE, u' ', 0}, CharacterKey(KeySpace)},
    {"Backspace", {VK_BACK, u'\b', 0}, CharacterKey(KeyBackspace)},
    {"EscWithItsCharacter", {VK_ESCAPE, 27, 0}, CharacterKey(KeyEsc)},
    {"EscWithNoCharacter", {VK_ESCAPE, 0, 0}, CharacterKey(KeyEsc)},
    {"CtrlCIsCtrlBreak", {'C', 3, LEFT_CTRL_PRESSED}, BreakKey},
    {"CtrlBreakIsCtrlBreak", {VK_CANCEL, 3, LEFT_CTRL_PRESSED}, BreakKey},
    {"CtrlLetter", {'A', 1, LEFT_CTRL_PRESSED}, CharacterKey(1)},
    {"Up", {VK_UP, 0, ENHANCED_KEY}, ExtendedKey(KeyUp)},
    {"Down", {VK_DOWN, 0, ENHANCED_KEY}, ExtendedKey(KeyDown)},
    {"Left", {VK_LEFT, 0, ENHANCED_KEY}, ExtendedKey(KeyLeft)},
    {"Right", {VK_RIGHT, 0, ENHANCED_KEY}, ExtendedKey(KeyRight)},
    {"Home", {VK_HOME, 0, ENHANCED_KEY}, ExtendedKey(KeyHome)},
    {"End", {VK_END, 0, ENHANCED_KEY}, ExtendedKey(KeyEnd)},
    {"PageUp", {VK_PRIOR, 0, ENHANCED_KEY}, ExtendedKey(KeyPageUp)},
    {"PageDown", {VK_NEXT, 0, ENHANCED_KEY}, ExtendedKey(KeyPageDown)},
    {"Insert", {VK_INSERT, 0, ENHANCED_KEY}, ExtendedKey(KeyInsert)},
    {"Delete", {VK_DELETE, 0, ENHANCED_KEY}, ExtendedKey(KeyDelete)},
    {"F1", {VK_F1, 0, 0}, ExtendedKey(KeyF1)},
    {"F10", {VK_F10, 0, 0}, ExtendedKey(KeyF1 + 9)},
    {"F11", {VK_F11, 0, 0}, ExtendedKey(KeyF11)},
    {"F12", {VK_F12, 0, 0}, ExtendedKey(KeyF12)},
    {"ShiftTab", {VK_TAB, u'\t', SHIFT_PRESSED}, ExtendedKey(KeyShiftTab)},
    {"Tab", {VK_TAB, u'\t', 0}, CharacterKey(KeyTab)},
    {"AltLetter", {'X', u'x', LEFT_ALT_PRESSED}, ExtendedKey(AltLetterCode('x'))},
    {"AltGrTypesItsCharacter",
     {'Q', u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED},
     CharacterKey('@')},
    {"KeypadDigitWithNumLock", {VK_NUMPAD5, u'5', NUMLOCK_ON}, CharacterKey('5')},
    {"AccentedLetterInCodePage437", {0xDE, u'\u00E9', 0}, CharacterKey(0x82)},
    {"CharacterCodePage437Lacks", {0xDE, u'\u20AC', 0}, PcKey{}},
    {"ShiftAlone", {VK_SHIFT, 0, SHIFT_PRESSED}, PcKey{}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  std::string utf8;
  // A malformed byte of 80h-9Fh becomes M- and the caret form of the byte less 80h: in CutShort
  // 82h gives 2, hence M-^B, while E2h lies outside that range and stays.
  std::string forTerminal;
  std::string forTextScreen;
};

class WindowsHostTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(WindowsHostTextTest, IsDecodedAsUtf8) {
  EXPECT_EQ(PcHostTextForTerminal(GetParam().utf8), GetParam().forTerminal);
  // With no second argument the controls come out in caret notation, so ESC is ^[ here too, not
  // the raw byte.
  EXPECT_EQ(PcHostTextToCp437(GetParam().utf8), GetParam().forTextScreen);
}

// Well-formed characters of one to four bytes come first, then controls, then sequences that UTF-8
// forbids. In Surrogate the bytes ED A0 80 have the pattern of a three-byte character but spell
// D800h, so they count as three stray bytes. The x after 80h shows that decoding goes on at the
// next byte.
const TextCase TextCases[] = {
    {"Ascii", "toro.asc", "toro.asc", "toro.asc"},
    {"TwoByteLetters", "ni\xC3\xB1o.asc", "ni\xC3\xB1o.asc", "ni\xA4o.asc"},
    {"ThreeByteCharacter", "\xE2\x82\xAC", "\xE2\x82\xAC", "?"},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "?"},
    {"C0Control", "a\x1B[2Jb", "a^[[2Jb", "a^[[2Jb"},
    {"C1ControlInUtf8", "\xC2\x9B", "M-^[", "M-^["},
    {"LoneContinuationByte", "\x80x", "M-^@x", "?x"},
    {"OverlongForm", "\xC0\xAF", "\xC0\xAF", "??"},
    {"Surrogate", "\xED\xA0\x80", "\xED\xA0M-^@", "???"},
    {"CutShort", "a\xE2\x82", "a\xE2M-^B", "a??"},
};

INSTANTIATE_TEST_SUITE_P(Texts, WindowsHostTextTest, testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
