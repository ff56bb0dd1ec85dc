// The decoder of the bytes a terminal's keys send.
//
// Keys travel as a key stream, the form typed-ahead standard input also has: one byte a key; a
// byte 0 followed by the extended code for a key without a character code; byte 3 is Ctrl-Break.
#pragma once

#include <cstdint>
#include <string>

// Turns the bytes of the terminal's keys into the key stream: escape sequences of the cursor,
// editing and function keys and of Alt+letter become 0 and the PC's extended code. A lone Esc is
// told from the start of a sequence by time: when no byte follows it within a short wait, the
// caller says so with Expire.
class TerminalDecoder {
 public:
  // Takes one byte from the terminal and appends to `keys` what it completes.
  void Feed(uint8_t byte, std::string& keys);

  // The short wait ended with no further byte: the bytes held are keys as they stand.
  void Expire(std::string& keys);

  // True while the bytes seen so far may be the start of a sequence.
  bool Holding() const { return heldCount_ > 0; }

 private:
  static constexpr int MaxHeld = 8;

  void Decide(std::string& keys);
  void GiveUpHeld(int count, std::string& keys);
  void Clear();

  uint8_t held_[MaxHeld] = {};
  int heldCount_ = 0;
  bool overlong_ = false;
};
