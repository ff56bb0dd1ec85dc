// The text screen as the BIOS's teletype writes it, read back from B800h and the cursor bytes of
// the BIOS data area.
#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"
#include "pc/memory.h"

namespace {

void Put(const std::string& bytes) {
  for (const char byte : bytes) PcTextPut(static_cast<uint8_t>(byte));
}

// The characters of a row, trailing blanks dropped; every attribute must be light grey on black.
std::string Row(int row) {
  // A cell is two bytes, the character and then its attribute, so column 3 is at bytes 6 and 7 of
  // the row.
  const uint8_t* cells = PcPointer(TextSegment, static_cast<uint16_t>(row * TextRowBytes));
  std::string text;
  for (int column = 0; column < TextColumns; ++column) {
    text += static_cast<char>(cells[column * 2]);
    EXPECT_EQ(cells[column * 2 + 1], TextAttribute) << row << "," << column;
  }
  // In a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Cursor {
  int column;
  int row;
  bool operator==(const Cursor&) const = default;
};

// The BIOS data area keeps the column at 0040:0050 and the row in the byte after it; both must
// agree with PcTextCursor.
Cursor CursorNow() {
  const uint8_t* bios = PcPointer(0x0040, 0x0050);
  EXPECT_EQ(PcTextCursor().column, bios[0]);
  EXPECT_EQ(PcTextCursor().row, bios[1]);
  return {bios[0], bios[1]};
}

TEST(TextScreenTest, TeletypeActsOnCrLfBackspaceAndBellAndShowsEveryOtherByte) {
  // In "ab\ncd" the line feed goes down at column 2, so row 1 reads two blanks and "cd", and the
  // cursor ends at column 4.
  struct Case {
    const char* name;
    std::string bytes;
    std::string row0;
    std::string row1;
    Cursor cursor;
  } const cases[] = {
      {"plain text", "Hola", "Hola", "", {4, 0}},
      {"CR LF", "uno\r\ndos", "uno", "dos", {3, 1}},
      {"LF keeps the column", "ab\ncd", "ab", "  cd", {4, 1}},
      {"CR overwrites", "abc\rX", "Xbc", "", {1, 0}},
      {"backspace moves back, erases nothing", "abc\b\bX", "aXc", "", {2, 0}},
      {"backspace stops at the left edge", "\b\bZ", "Z", "", {1, 0}},
      {"bell shows nothing",
       "a\x07"
       "b",
       "ab",
       "",
       {2, 0}},
      {"other controls are characters", "\x1b\t\x01", "\x1b\t\x01", "", {3, 0}},
      {"the 81st character wraps", std::string(80, 'x') + "y", std::string(80, 'x'), "y", {1, 1}},
      {"exactly 80 leave the cursor below", std::string(80, 'x'), std::string(80, 'x'), "", {0, 1}},
  };
  for (const Case& c : cases) {
    // The screen and cursor outlive a case, so each one starts from a cleared screen.
    PcTextClear();
    Put(c.bytes);
    EXPECT_EQ(Row(0), c.row0) << c.name;
    EXPECT_EQ(Row(1), c.row1) << c.name;
    EXPECT_EQ(CursorNow(), c.cursor) << c.name;
  }
}

TEST(TextScreenTest, ALineFeedOnTheLastRowScrollsTheScreenUp) {
  PcTextClear();
  // The last row gets no CR LF, which would scroll "linea 0" away before it is checked.
  for (int i = 0; i < TextRows; ++i)
    Put("linea " + std::to_string(i) + (i + 1 < TextRows ? "\r\n" : ""));
  EXPECT_EQ(Row(0), "linea 0");
  EXPECT_EQ(CursorNow(), (Cursor{8, 24}));
  Put("\r\nfin");
  EXPECT_EQ(Row(0), "linea 1");
  EXPECT_EQ(Row(23), "linea 24");
  EXPECT_EQ(Row(24), "fin");
  EXPECT_EQ(CursorNow(), (Cursor{3, 24}));
  // "fin" and 77 dashes fill all 80 columns of row 24; the cursor wraps at once, so the full line
  // moves up to row 23.
  Put(std::string(77, '-'));  // the last cell of the screen: wraps and scrolls
  EXPECT_EQ(Row(23), "fin" + std::string(77, '-'));
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(CursorNow(), (Cursor{0, 24}));
}

TEST(TextScreenTest, ClearingAndSettingTextModeBlankTheScreenAndHomeTheCursor) {
  // The unary plus turns both lambdas into plain function pointers, giving the braced list a
  // single element type.
  for (const auto clear : {+[] { PcTextClear(); }, +[] { PcBiosSetVideoMode(VideoModeText); }}) {
    Put("algo\r\nmas");
    clear();
    for (int row = 0; row < TextRows; ++row) EXPECT_EQ(Row(row), "") << row;
    EXPECT_EQ(CursorNow(), (Cursor{0, 0}));
  }
  // Graphics leaves the text screen alone.
  Put("queda");
  PcBiosSetVideoMode(VideoModeGraphics);
  EXPECT_EQ(Row(0), "queda");
}

}  // namespace
