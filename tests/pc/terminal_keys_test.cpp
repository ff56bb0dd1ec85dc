#include "pc/host/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Extended(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

// Keys written as a user types them ahead on standard input: a character as itself, a key
// without one as 0 and its code; Ctrl-Break, there byte 3, is written out, so that it is told
// from a character 3.
std::string AsKeyStream(const PcKeys& keys) {
  std::string stream;
  for (const PcKey key : keys) {
    switch (key.kind) {
      case PcKeyKind::Character:
        stream += static_cast<char>(key.code);
        break;
      case PcKeyKind::Extended:
        stream += Extended(key.code);
        break;
      case PcKeyKind::Break:
        stream += "[break]";
        break;
      case PcKeyKind::None:
        stream += "(none)";
        break;
    }
  }
  return stream;
}

// The keys of bytes that came together, followed by the short wait with nothing more.
std::string Decode(const std::string& bytes) {
  TerminalDecoder decoder;
  PcKeys keys;
  for (const char byte : bytes) decoder.Feed(static_cast<uint8_t>(byte), keys);
  decoder.Expire(keys);
  return AsKeyStream(keys);
}

struct Sequence {
  const char* bytes;
  int code;
};

class SequenceTest : public testing::TestWithParam<Sequence> {};

TEST_P(SequenceTest, BecomesZeroAndTheExtendedCode) {
  EXPECT_EQ(Decode(GetParam().bytes), Extended(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SequenceTest,
    testing::Values(
        // Cursor keys, normal and application mode, and with a modifier.
        Sequence{"\x1b[A", 72}, Sequence{"\x1b[B", 80}, Sequence{"\x1b[D", 75},
        Sequence{"\x1b[C", 77}, Sequence{"\x1bOA", 72}, Sequence{"\x1bOD", 75},
        Sequence{"\x1b[1;5C", 77},
        // Editing keys.
        Sequence{"\x1b[H", 71}, Sequence{"\x1b[F", 79}, Sequence{"\x1bOH", 71},
        Sequence{"\x1b[1~", 71}, Sequence{"\x1b[4~", 79}, Sequence{"\x1b[7~", 71},
        Sequence{"\x1b[8~", 79}, Sequence{"\x1b[5~", 73}, Sequence{"\x1b[6~", 81},
        Sequence{"\x1b[2~", 82}, Sequence{"\x1b[3~", 83}, Sequence{"\x1b[Z", 15},
        // Function keys: xterm, VT220 and the Linux console.
        Sequence{"\x1bOP", 59}, Sequence{"\x1bOS", 62}, Sequence{"\x1b[1;2Q", 60},
        Sequence{"\x1b[11~", 59}, Sequence{"\x1b[15~", 63}, Sequence{"\x1b[17~", 64},
        Sequence{"\x1b[21~", 68}, Sequence{"\x1b[23~", 133}, Sequence{"\x1b[24~", 134},
        Sequence{"\x1b[[A", 59}, Sequence{"\x1b[[E", 63}));

// Alt+letter is Esc and the letter, and its code the letter key's scan code: the keyboard's rows
// Q to P, A to L and Z to M are numbered from 16, 30 and 44.
TEST(TerminalDecoderTest, AltLetterGivesTheScanCodeOfTheLetterKey) {
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstCode[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const char letter = rows[row][i];
      const int code = firstCode[row] + static_cast<int>(i);
      EXPECT_EQ(Decode(std::string("\x1b") + letter), Extended(code)) << letter;
      EXPECT_EQ(Decode(std::string("\x1b") + static_cast<char>(letter - 32)), Extended(code))
          << letter;
    }
  }
}

TEST(TerminalDecoderTest, SingleBytesAreKeysOfTheirOwn) {
  EXPECT_EQ(Decode("a\r \x03"), "a\r [break]");  // Ctrl+C where the terminal sends no signal
  EXPECT_EQ(Decode("\x7f"), "\b");               // the terminal's Backspace
  EXPECT_EQ(Decode(std::string(1, '\0')), Extended(3));
  EXPECT_EQ(Decode("\x1b[Ax\x1bOP"), Extended(72) + "x" + Extended(59));
}

TEST(TerminalDecoderTest, LoneEscWaitsForTheShortWaitToEnd) {
  TerminalDecoder decoder;
  PcKeys keys;
  decoder.Feed(27, keys);
  EXPECT_TRUE(decoder.Holding());
  EXPECT_EQ(AsKeyStream(keys), "");
  decoder.Expire(keys);
  EXPECT_FALSE(decoder.Holding());
  EXPECT_EQ(AsKeyStream(keys), "\x1b");
}

TEST(TerminalDecoderTest, EscFollowedByAnotherKeyIsTwoKeys) {
  EXPECT_EQ(Decode("\x1b"
                   "1"),
            "\x1b"
            "1");
  EXPECT_EQ(Decode("\x1b\r"), "\x1b\r");
  EXPECT_EQ(Decode("\x1b\x03"), "\x1b[break]");
  EXPECT_EQ(Decode("\x1b\x1b[B"), "\x1b" + Extended(80));
}

TEST(TerminalDecoderTest, CutShortSequencesAreGivenUpAsTyped) {
  EXPECT_EQ(Decode("\x1b["), "\x1b[");
  EXPECT_EQ(Decode("\x1b[1"), "\x1b[1");
  EXPECT_EQ(Decode("\x1b[1\r"), "\x1b[1\r");  // broken off by a control byte
}

TEST(TerminalDecoderTest, SequencesOfNoPcKeyAreDropped) {
  EXPECT_EQ(Decode("\x1b[99~x"), "x");
  EXPECT_EQ(Decode("\x1b[200~y"), "y");
  EXPECT_EQ(Decode("\x1bOMz"), "z");
  EXPECT_EQ(Decode("\x1b[1;2;3;4;5;6;7;8;9;10~w"), "w");  // too long for a key
}

}  // namespace
