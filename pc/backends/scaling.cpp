/*
 * Scales the 320x200 screen onto a canvas of 32-bit pixels, touching only what changed. A caller
 * fits the column table to the canvas with FitColumns, finds each row's span with ChangedColumns,
 * and hands both to DrawRows. Nothing is kept between calls: the table and spans are the caller's
 * and must match the canvas and screen passed.
 */
#include "pc/backends/scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Part of a screen row through the colours, each pixel repeated across the canvas columns it
// covers.
void ConvertRow(const uint8_t* row, PictureSpan span, const PictureSource& source,
                uint32_t* target) {
  for (int column = span.first; column < span.end; ++column) {
    const uint32_t colour = source.colours[row[column]];
    const int end = source.columnStarts[column + 1];
    for (int x = source.columnStarts[column]; x < end; ++x) target[x] = colour;
  }
}

}  // namespace

PictureRect PictureArea(int outputWidth, int outputHeight) {
  if (outputWidth * 3 > outputHeight * 4) {
    // At 1920x1080 the width is 4321 / 3 = 1440, rounded to the nearest, which leaves 240 columns
    // on each side.
    const int width = (outputHeight * 4 + 1) / 3;
    return {(outputWidth - width) / 2, 0, width, outputHeight};
  }
  const int height = (outputWidth * 3 + 2) / 4;
  return {0, (outputHeight - height) / 2, outputWidth, height};
}

PictureRect FirstWindowArea(const PictureRect& usable) {
  constexpr int Width = ScreenWidth;
  constexpr int Height = ScreenHeight * 6 / 5;
  // In 1920x1080, 1536 / 320 gives 4 and 864 / 240 gives 3, so the window is 960x720.
  const int multiple =
      std::max(1, std::min(usable.width * 4 / 5 / Width, usable.height * 4 / 5 / Height));
  const int width = multiple * Width;
  const int height = multiple * Height;
  return {usable.x + (usable.width - width) / 2, usable.y + (usable.height - height) / 2, width,
          height};
}

int NearestSource(int i, int size, int screenSize) {
  // Doubling keeps the half-position centre in integers: of 640 positions over 320 pixels, 1 gives
  // 960 / 1280 = 0 and 2 gives 1600 / 1280 = 1.
  return (2 * i + 1) * screenSize / (2 * size);
}

void FitColumns(int width, ColumnStarts& starts) {
  int x = 0;
  // NearestSource never falls as x grows, so x carries on from column to column; on a narrow
  // canvas, neighbours with equal starts leave a column undrawn.
  for (int column = 0; column <= ScreenWidth; ++column) {
    while (x < width && NearestSource(x, width, ScreenWidth) < column) ++x;
    starts[column] = x;
  }
}

PictureSpan ChangedColumns(const uint8_t* shown, const uint8_t* source) {
  // Equal rows must leave here: the loops below have no bound and stop only at a difference.
  if (std::memcmp(shown, source, ScreenWidth) == 0) return {0, 0};
  PictureSpan span = WholeRow;
  while (shown[span.first] == source[span.first]) ++span.first;
  while (shown[span.end - 1] == source[span.end - 1]) --span.end;
  return span;
}

PictureRect DrawRows(const Canvas& canvas, const PictureSource& source) {
  int left = canvas.width;
  int right = 0;
  int top = -1;
  int bottom = -1;
  int previousSourceRow = -1;
  for (int y = 0; y < canvas.height; ++y) {
    const int sourceRow = NearestSource(y, canvas.height, ScreenHeight);
    const PictureSpan span = source.changed[sourceRow];
    if (span.Empty()) continue;
    auto* row =
        reinterpret_cast<uint32_t*>(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch);
    const int first = source.columnStarts[span.first];
    const int end = source.columnStarts[span.end];
    // Canvas rows of one screen row are adjacent and share its span, so the row above already
    // holds these pixels converted.
    if (sourceRow == previousSourceRow) {
      const auto* above = reinterpret_cast<const uint32_t*>(
          canvas.pixels + static_cast<ptrdiff_t>(y - 1) * canvas.pitch);
      std::memcpy(row + first, above + first, (end - first) * sizeof(uint32_t));
    } else {
      ConvertRow(source.videoMemory + sourceRow * ScreenWidth, span, source, row);
    }
    left = std::min(left, first);
    right = std::max(right, end);
    if (top < 0) top = y;
    bottom = y;
    previousSourceRow = sourceRow;
  }
  if (top < 0) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top + 1};
}
