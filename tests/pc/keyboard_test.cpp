// The keyboard and the console's key test and read, on a machine fresh for each test, with
// standard input a pipe holding the typed bytes. A Ctrl-Break ends the program, so those runs
// are death tests.
#include "pc/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/console.h"
#include "tests/pc/redirect.h"

namespace {

constexpr bool Headless = true;
constexpr bool Window = false;

// Each key read, as its decimal code and a blank.
std::string ReadKeys(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += std::to_string(PcReadKey()) + " ";
  return keys;
}

// What a run that ends in a Ctrl-Break writes on the console: the keys read, then "^C".
void WriteKeysRead(int count) {
  ConsoleToStandardError();
  for (int i = 0; i < count; ++i) {
    PcWriteInt(PcReadKey());
    PcWrite(" ");
  }
}

TEST(TypedAheadTest, BytesAreKeysInOrderThenEscForEver) {
  const StandardInput typed(std::string("a\0H\rb", 5));
  PcKeyboardStart(Headless);
  EXPECT_EQ(ReadKeys(6), "97 0 72 13 98 27 ");
  EXPECT_TRUE(PcKeyPressed());
}

TEST(TypedAheadTest, InputIsReadOnlyAsFarAsTheKeysTaken) {
  const StandardInput typed("abc");
  PcKeyboardStart(Headless);
  EXPECT_EQ(ReadKeys(1), "97 ");
  PcKeyPressed();  // reads "b" and leaves the rest
  char rest[8] = {};
  EXPECT_EQ(std::string(rest, read(STDIN_FILENO, rest, sizeof rest)), "c");
}

TEST(TypedAheadTest, CtrlBreakEndsTheProgramAtTheKeyRead) {
  const StandardInput typed("a\x03z");
  EXPECT_EXIT(
      {
        PcKeyboardStart(Headless);
        WriteKeysRead(3);
      },
      testing::ExitedWithCode(255), "^97 \\^C\r\n$");
}

TEST(PolledInputTest, TakesWhatHasComeAndItsEndAddsNoKey) {
  const StandardInput typed(std::string("\0Pq", 3));
  PcKeyboardStart(Window);
  while (!PcKeyPressed()) {
  }
  EXPECT_EQ(ReadKeys(3), "0 80 113 ");
  EXPECT_FALSE(PcKeyPressed());
}

TEST(PolledInputTest, MoreThanTheBufferHoldsWaitsInTheInput) {
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
  const StandardInput input(typed);
  PcKeyboardStart(Window);
  std::string keys;
  while (keys.size() < typed.size()) keys += static_cast<char>(PcReadKey());
  EXPECT_EQ(keys, typed);
}

TEST(BackEndKeysTest, KeyWithoutCharacterCodeReadsAsZeroThenItsCode) {
  PcPushKey(ExtendedKey(77));
  PcPushKey(CharacterKey('s'));
  EXPECT_TRUE(PcKeyPressed());
  EXPECT_EQ(ReadKeys(1), "0 ");
  EXPECT_TRUE(PcKeyPressed());  // the second part is still waiting
  EXPECT_EQ(ReadKeys(2), "77 115 ");
  EXPECT_FALSE(PcKeyPressed());
}

// The pump runs each time the keyboard looks for keys, before the keys are read: a back end's
// events come in through it.
TEST(BackEndKeysTest, ThePumpBringsKeysInBeforeTheyAreLookedFor) {
  PcKeyboardSetPump([] { PcPushKey(CharacterKey('m')); });
  EXPECT_TRUE(PcKeyPressed());
  EXPECT_EQ(PcReadKey(), 'm');
}

// The watch sees each byte as the program reads it, the two of a key without a character code
// one by one, and nothing of the keys still waiting or of a key test.
std::string watched;
TEST(BackEndKeysTest, TheReadWatchSeesEachByteTheProgramReads) {
  watched.clear();
  PcKeyboardWatchReads([](uint8_t byte) { watched += std::to_string(byte) + " "; });
  PcPushKey(ExtendedKey(83));
  PcPushKey(CharacterKey('m'));
  PcPushKey(CharacterKey(13));
  EXPECT_TRUE(PcKeyPressed());
  EXPECT_EQ(watched, "");
  EXPECT_EQ(ReadKeys(1), "0 ");
  EXPECT_EQ(watched, "0 ");
  EXPECT_EQ(ReadKeys(2), "83 109 ");
  EXPECT_EQ(watched, "0 83 109 ");
}

TEST(BackEndKeysTest, BreakDiscardsTheWaitingKeysAtTheNextKeyTestOrConsoleWrite) {
  const struct {
    const char* name;
    void (*act)();
  } cases[] = {
      {"key test", [] { PcWriteInt(PcKeyPressed()); }},
      {"console write", [] { PcWriteLn("never shown"); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          ConsoleToStandardError();
          PcPushKey(CharacterKey('x'));
          PcPushKey(BreakKey);
          c.act();
        },
        testing::ExitedWithCode(255), "^\\^C\r\n$")
        << c.name;
  }
}

}  // namespace
