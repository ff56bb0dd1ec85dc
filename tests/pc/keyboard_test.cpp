#include "pc/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/console.h"
#include "pc/devices.h"
#include "tests/pc/child.h"

namespace {

constexpr bool Headless = true;
constexpr bool Window = false;

// Writes each key read, as its decimal code and a blank.
void ReadKeys(int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t key = PcReadKey();
    PcWriteInt(key);
    PcWrite(" ");
  }
}

TEST(TypedAheadTest, BytesAreKeysInOrderThenEscForEver) {
  const ChildResult run = RunInChild(
      [] {
        PcKeyboardStart(Headless);
        ReadKeys(6);
        PcWriteInt(PcKeyPressed());
      },
      std::string("a\0H\rb", 5));
  EXPECT_EQ(run.out, "97 0 72 13 98 27 1");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(TypedAheadTest, InputIsReadOnlyAsFarAsTheKeysTaken) {
  const ChildResult run = RunInChild(
      [] {
        PcKeyboardStart(Headless);
        ReadKeys(1);
        PcKeyPressed();  // reads "b" and leaves the rest
        char rest[8] = {};
        PcWrite(std::string_view(rest, read(STDIN_FILENO, rest, sizeof rest)));
      },
      "abc");
  EXPECT_EQ(run.out, "97 c");
}

TEST(TypedAheadTest, CtrlBreakEndsTheProgramAtTheKeyRead) {
  const ChildResult run = RunInChild(
      [] {
        PcKeyboardStart(Headless);
        ReadKeys(3);
      },
      "a\x03z");
  EXPECT_EQ(run.out, "97 ^C\r\n");
  EXPECT_EQ(run.exitCode, 255);
}

TEST(PolledInputTest, TakesWhatHasComeAndItsEndAddsNoKey) {
  const ChildResult run = RunInChild(
      [] {
        PcKeyboardStart(Window);
        while (!PcKeyPressed()) {
        }
        ReadKeys(3);
        PcWriteInt(PcKeyPressed());
      },
      std::string("\0Pq", 3));
  EXPECT_EQ(run.out, "0 80 113 0");
}

TEST(PolledInputTest, MoreThanTheBufferHoldsWaitsInTheInput) {
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
  const ChildResult run = RunInChild(
      [] {
        PcKeyboardStart(Window);
        std::string keys;
        while (keys.size() < 300) keys += static_cast<char>(PcReadKey());
        PcWrite(keys);
      },
      typed);
  EXPECT_EQ(run.out, typed);
}

TEST(BackEndKeysTest, KeyWithoutCharacterCodeReadsAsZeroThenItsCode) {
  const ChildResult run = RunInChild([] {
    PcPushExtendedKey(77);
    PcPushKey('s');
    PcWriteInt(PcKeyPressed());
    PcWrite(" ");
    ReadKeys(1);
    PcWriteInt(PcKeyPressed());  // the second part is still waiting
    PcWrite(" ");
    ReadKeys(2);
  });
  EXPECT_EQ(run.out, "1 0 1 77 115 ");
}

TEST(BackEndKeysTest, BreakDiscardsTheWaitingKeysAtTheNextKeyTest) {
  const ChildResult run = RunInChild([] {
    PcPushKey('x');
    PcPushBreak();
    PcWriteInt(PcKeyPressed());
  });
  EXPECT_EQ(run.out, "^C\r\n");
  EXPECT_EQ(run.exitCode, 255);
}

TEST(BackEndKeysTest, BreakIsActedOnAtTheNextConsoleWrite) {
  const ChildResult run = RunInChild([] {
    PcPushBreak();
    PcWriteLn("never shown");
  });
  EXPECT_EQ(run.out, "^C\r\n");
  EXPECT_EQ(run.exitCode, 255);
}

}  // namespace
