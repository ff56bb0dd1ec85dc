// The decoder of the bytes a terminal's keys send.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/keycodes.h"

using PcKeys = std::vector<PcKey>;

// Turns the key stream of a pipe or file into keys: 0 announces an extended code (and gives no
// key itself), 3 is a Ctrl-Break.
class KeyStreamDecoder {
 public:
  PcKey Feed(uint8_t byte);

 private:
  bool extendedNext_ = false;
};

// Turns the bytes of the terminal's keys into PC keys: escape sequences of the cursor, editing
// and function keys and of Alt+letter become the PC's extended codes, byte 3 (Ctrl+C where the
// terminal sends no signal for it) Ctrl-Break. A lone Esc is
// told from the start of a sequence by time: when no byte follows it within a short wait, the
// caller says so with Expire.
class TerminalDecoder {
 public:
  // Takes one byte from the terminal and appends to `keys` what it completes.
  void Feed(uint8_t byte, PcKeys& keys);

  // The short wait ended with no further byte: the bytes held are keys as they stand.
  void Expire(PcKeys& keys);

  // True while the bytes seen so far may be the start of a sequence.
  bool Holding() const { return heldCount_ > 0; }

 private:
  static constexpr int MaxHeld = 8;

  void Decide(PcKeys& keys);
  void GiveUpHeld(int count, PcKeys& keys);
  void Clear();

  uint8_t held_[MaxHeld] = {};
  int heldCount_ = 0;
  bool overlong_ = false;
};
