// The text screen of video mode 3: 80x25 character and attribute pairs at B800:0000, written as
// the BIOS's teletype output writes them (CR, LF, backspace and bell act; every other byte is a
// character), scrolled up when a line feed passes the last row, and the cursor kept where the
// BIOS keeps it, at 0040:0050 of the BIOS data area (column, then row).
#pragma once

#include <cstdint>

inline constexpr uint16_t TextSegment = 0xB800;
inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int TextCellBytes = 2;  // the character, then its attribute
inline constexpr int TextRowBytes = TextColumns * TextCellBytes;
inline constexpr int TextScreenBytes = TextRows * TextRowBytes;
inline constexpr uint8_t TextAttribute = 0x07;  // light grey on black, what the console writes

struct PcCursor {
  int column;
  int row;
};

// The text screen as it is shown: its cells, the cursor, and the blink's phase.
struct PcTextFrame {
  const uint8_t* textMemory;  // TextScreenBytes: character, attribute
  PcCursor cursor;
  bool cursorShown;             // the cursor blinks
  uint64_t untilBlinkDots = 0;  // the machine's time until the blink's next phase, in dots
};

// One byte of teletype output at the cursor.
void PcTextPut(uint8_t byte);

// Every cell a blank in light grey on black, the cursor at the top left: what setting mode 3
// and clearing the console's screen leave.
void PcTextClear();

const uint8_t* PcTextMemory();
PcCursor PcTextCursor();
