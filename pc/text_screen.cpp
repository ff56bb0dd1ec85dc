/*
 * Teletype output goes straight into the emulated PC's memory, where both the cells and the cursor
 * live; no copy is kept here. Each byte put reads the cursor, then changes a cell, the cursor or
 * both. Line feeds and filled rows share one path, which scrolls at the bottom.
 */
#include "pc/text_screen.h"

#include <cstring>

#include "pc/address_space.h"

namespace {

constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t CursorOffset = 0x0050;  // page 0: column, row

constexpr uint8_t Bell = 0x07;
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t Blank = ' ';

uint8_t* Cells() {
  return PcPointer(TextSegment, 0);
}

uint8_t* CursorBytes() {
  return PcPointer(BiosDataSegment, CursorOffset);
}

void SetCursor(int column, int row) {
  CursorBytes()[0] = static_cast<uint8_t>(column);
  CursorBytes()[1] = static_cast<uint8_t>(row);
}

// Rows [first, end), so (24, 25) blanks just the last one.
void BlankRows(int first, int end) {
  uint8_t* cells = Cells();
  for (int i = first * TextColumns; i < end * TextColumns; ++i) {
    cells[i * TextCellBytes] = Blank;
    cells[i * TextCellBytes + 1] = TextAttribute;
  }
}

// A line feed on the last row moves every row up one and blanks the last.
void LineFeedFrom(int column, int row) {
  if (row + 1 < TextRows) {
    SetCursor(column, row + 1);
    return;
  }
  // Source and destination overlap, hence memmove: 4000 - 160 = 3840 bytes move up.
  std::memmove(Cells(), Cells() + TextRowBytes, TextScreenBytes - TextRowBytes);
  BlankRows(TextRows - 1, TextRows);
  SetCursor(column, row);
}

}  // namespace

void PcTextPut(uint8_t byte) {
  const PcCursor at = PcTextCursor();
  switch (byte) {
    case Bell:
      return;
    case Backspace:
      if (at.column > 0) SetCursor(at.column - 1, at.row);
      return;
    case CarriageReturn:
      SetCursor(0, at.row);
      return;
    case LineFeed:
      LineFeedFrom(at.column, at.row);
      return;
    default:
      break;
  }
  // Row 2, column 5 is cell 165, at byte 330.
  uint8_t* cell = Cells() + (at.row * TextColumns + at.column) * TextCellBytes;
  cell[0] = byte;
  cell[1] = TextAttribute;
  if (at.column + 1 < TextColumns) {
    SetCursor(at.column + 1, at.row);
  } else {
    // Column 79 wraps at once, so filling the bottom right cell already scrolls.
    LineFeedFrom(0, at.row);
  }
}

// Has to follow PcMemoryReset, which zeroes the attributes too.
void PcTextClear() {
  BlankRows(0, TextRows);
  SetCursor(0, 0);
}

const uint8_t* PcTextMemory() {
  return Cells();
}

PcCursor PcTextCursor() {
  return {CursorBytes()[0], CursorBytes()[1]};
}
