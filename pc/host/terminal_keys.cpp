#include "pc/host/terminal_keys.h"

#include "pc/keycodes.h"

namespace {

void AppendExtended(PcKeys& keys, uint8_t code) {
  keys.push_back(ExtendedKey(code));
}

// A key the terminal sends as a single byte. Its Backspace sends DEL, the PC's sends BS.
void AppendPlain(PcKeys& keys, uint8_t byte) {
  if (byte == 0) {
    AppendExtended(keys, KeyCtrlAt);
  } else if (byte == KeyCtrlBreak) {
    keys.push_back(BreakKey);
  } else if (byte == 127) {
    keys.push_back(CharacterKey(KeyBackspace));
  } else {
    keys.push_back(CharacterKey(byte));
  }
}

bool IsLetter(uint8_t byte) {
  const int lower = byte | 0x20;
  return lower >= 'a' && lower <= 'z';
}

// The keys whose sequence ends in a letter: ESC [ A, ESC O P, ESC [ 1 ; 5 A and the like
// (modifiers are not told apart). 0 for a sequence of no PC key.
uint8_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return KeyUp;
    case 'B':
      return KeyDown;
    case 'C':
      return KeyRight;
    case 'D':
      return KeyLeft;
    case 'H':
      return KeyHome;
    case 'F':
      return KeyEnd;
    case 'P':
      return KeyF1;
    case 'Q':
      return KeyF1 + 1;
    case 'R':
      return KeyF1 + 2;
    case 'S':
      return KeyF1 + 3;
    case 'Z':
      return KeyShiftTab;
    default:
      return 0;
  }
}

// The keys sent as ESC [ n ~ (VT220 numbering; 7 and 8 are rxvt's Home and End).
uint8_t NumberedKey(int n) {
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(KeyF1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(KeyF6 + n - 17);
  switch (n) {
    case 1:
    case 7:
      return KeyHome;
    case 2:
      return KeyInsert;
    case 3:
      return KeyDelete;
    case 4:
    case 8:
      return KeyEnd;
    case 5:
      return KeyPageUp;
    case 6:
      return KeyPageDown;
    case 23:
      return KeyF11;
    case 24:
      return KeyF12;
    default:
      return 0;
  }
}

bool IsParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void TerminalDecoder::Feed(uint8_t byte, PcKeys& keys) {
  if (heldCount_ == 0 && byte != KeyEsc) {
    AppendPlain(keys, byte);
    return;
  }
  // The parameters of an overlong sequence are not kept: it is no key's and is dropped.
  if (heldCount_ == MaxHeld) {
    overlong_ = true;
    --heldCount_;
  }
  held_[heldCount_++] = byte;
  Decide(keys);
}

// Esc and a letter is Alt and the letter, also when it looked like the start of a sequence.
void TerminalDecoder::Expire(PcKeys& keys) {
  if (heldCount_ == 2 && IsLetter(held_[1])) {
    AppendExtended(keys, AltLetterCode(held_[1]));
    Clear();
    return;
  }
  GiveUpHeld(heldCount_, keys);
}

void TerminalDecoder::Clear() {
  heldCount_ = 0;
  overlong_ = false;
}

// Looks at the bytes held, Esc first, after one more has come.
void TerminalDecoder::Decide(PcKeys& keys) {
  if (heldCount_ == 1) return;
  const uint8_t introducer = held_[1];
  const uint8_t last = held_[heldCount_ - 1];
  uint8_t key = 0;
  if (heldCount_ == 2) {
    if (introducer == '[' || introducer == 'O') return;
    if (!IsLetter(introducer)) {
      // Esc, then a key of its own.
      GiveUpHeld(1, keys);
      return;
    }
    key = AltLetterCode(introducer);
  } else if (introducer == 'O') {
    key = LetterKey(last);
  } else if (held_[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (heldCount_ == 3) return;
    if (last >= 'A' && last <= 'E') key = static_cast<uint8_t>(KeyF1 + last - 'A');
  } else if (IsParameterOrIntermediate(last)) {
    return;
  } else if (overlong_) {
    // Whatever ends it, an overlong sequence is dropped.
  } else if (IsFinal(last)) {
    int number = 0;
    for (int i = 2; i < heldCount_ && held_[i] >= '0' && held_[i] <= '9'; ++i) {
      number = number * 10 + (held_[i] - '0');
    }
    key = last == '~' ? NumberedKey(number) : LetterKey(last);
  } else {
    // A control byte breaks the sequence off: the bytes before it were keys as typed.
    GiveUpHeld(heldCount_ - 1, keys);
    return;
  }
  // A complete sequence; those of no PC key are dropped.
  if (key != 0) AppendExtended(keys, key);
  Clear();
}

// The first `count` bytes held become keys as typed; the ones after them are fed again.
void TerminalDecoder::GiveUpHeld(int count, PcKeys& keys) {
  uint8_t rest[MaxHeld];
  const int restCount = heldCount_ - count;
  for (int i = 0; i < restCount; ++i) rest[i] = held_[count + i];
  Clear();
  for (int i = 0; i < count; ++i) AppendPlain(keys, held_[i]);
  for (int i = 0; i < restCount; ++i) Feed(rest[i], keys);
}

PcKey KeyStreamDecoder::Feed(uint8_t byte) {
  if (extendedNext_) {
    extendedNext_ = false;
    return ExtendedKey(byte);
  }
  if (byte == 0) {
    extendedNext_ = true;
    return {};
  }
  return byte == KeyCtrlBreak ? BreakKey : CharacterKey(byte);
}
