#include "pc/host/host_text.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <clocale>

namespace {

struct Case {
  const char* locale;
  std::string bytes;
  std::string terminal;
  std::string cp437;
  std::string pipe;  // as cp437, the controls as they are
};

// The locale of the case for the life of the object, as the console sets it at start-up.
class Locale {
 public:
  explicit Locale(const char* name) { ok_ = std::setlocale(LC_CTYPE, name) != nullptr; }
  ~Locale() { std::setlocale(LC_CTYPE, "C"); }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

TEST(HostTextTest, ControlsAreShownInCaretNotationAndTheRestAsTheLocaleHasIt) {
  const Case cases[] = {
      {"C", "modelo.asc", "modelo.asc", "modelo.asc", "modelo.asc"},
      {"C", "esc\x1b[31mred.asc", "esc^[[31mred.asc", "esc^[[31mred.asc", "esc\x1b[31mred.asc"},
      {"C", "dos\nlineas\r.asc", "dos^Jlineas^M.asc", "dos^Jlineas^M.asc", "dos\nlineas\r.asc"},
      {"C", std::string("\0\x1f\x7f", 3), "^@^_^?", "^@^_^?", std::string("\0\x1f\x7f", 3)},
      {"C",
       "csi\x9b"
       "2J",
       "csiM-^[2J", "csi?2J", "csi?2J"},          // a C1 control on a Latin-1 terminal
      {"C", "\xC3\xB1", "\xC3\xB1", "??", "??"},  // not characters of this locale
      {"C.UTF-8", "modelo-\xC3\xB1.asc", "modelo-\xC3\xB1.asc", "modelo-\xA4.asc",
       "modelo-\xA4.asc"},
      {"C.UTF-8",
       "\xC2\x9B"
       "2J",
       "M-^[2J", "M-^[2J",
       "\xC2\x9B"
       "2J"},  // the C1 control as a UTF-8 character
      {"C.UTF-8",
       "\x9B"
       "2J",
       "M-^[2J", "?2J", "?2J"},  // a stray byte of the C1 range
      {"C.UTF-8", "\xE2\x82\xAC\xFF", "\xE2\x82\xAC\xFF", "??", "??"},  // the euro, not in 437
      {"C.UTF-8", "\xE2\x95\x94\xCE\xB1", "\xE2\x95\x94\xCE\xB1", "\xC9\xE0", "\xC9\xE0"},
  };
  for (const Case& c : cases) {
    const Locale locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << c.locale;
    EXPECT_EQ(PcHostTextForTerminal(c.bytes), c.terminal) << c.locale << " " << c.bytes;
    EXPECT_EQ(PcHostTextToCp437(c.bytes), c.cp437) << c.locale << " " << c.bytes;
    EXPECT_EQ(PcHostTextToCp437(c.bytes, PcControls::AsTheyAre), c.pipe)
        << c.locale << " " << c.bytes;
  }
}

// Messages on standard error (a bad setting's value, a capture's path) are made safe only for
// a terminal.
TEST(HostTextTest, AMessageIsMadeSafeForATerminalOnly) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(PcHostTextFor(slave, "a\x1b[2Jb"), "a^[[2Jb");
  EXPECT_EQ(PcHostTextFor(ends[1], "a\x1b[2Jb"), "a\x1b[2Jb");
  for (const int fd : {master, slave, ends[0], ends[1]}) close(fd);
}

}  // namespace
