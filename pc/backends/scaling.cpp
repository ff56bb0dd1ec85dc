/*
 * Turns pictures into 32-bit canvas pixels with integer arithmetic only, and keeps no state
 * between calls. One path draws a palette screen: a row comparison yields spans of changed
 * columns, and DrawRows widens them through a table of column starts that must have been fitted to
 * the same canvas width. The other path resamples a finished 32-bit picture, asking one ScaleSide
 * per direction which source pixels to mix and how heavily. Both rest on NearestSource, so
 * enlarged pictures pick the same pixels either way.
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
    // On a canvas narrower than the screen, a column that gets no pixel has the same start as the
    // next one, so the inner loop writes nothing.
    const int end = source.columnStarts[column + 1];
    for (int x = source.columnStarts[column]; x < end; ++x) target[x] = colour;
  }
}

}  // namespace

PictureRect PictureArea(int outputWidth, int outputHeight) {
  // Cross-multiplied to compare the ratios without fractions. For 1920x1080, 5760 > 4320, so the
  // height limits: the width is 1440, with 240 left on either side.
  if (outputWidth * 3 > outputHeight * 4) {
    const int width = (outputHeight * 4 + 1) / 3;
    return {(outputWidth - width) / 2, 0, width, outputHeight};
  }
  const int height = (outputWidth * 3 + 2) / 4;
  return {0, (outputHeight - height) / 2, outputWidth, height};
}

PictureRect FirstWindowArea(const PictureRect& usable, int leastWidth) {
  constexpr int Width = ScreenWidth;
  constexpr int Height = ScreenHeight * 6 / 5;
  // For a usable 1920x1080 the multiples are 4 across and 3 down, so the smaller gives 960x720.
  const int multiple =
      std::max(1, std::min(usable.width * 4 / 5 / Width, usable.height * 4 / 5 / Height));
  int width = multiple * Width;
  int height = multiple * Height;
  if (width < leastWidth) {
    const int leastHeight = leastWidth * 3 / 4;
    const PictureRect largest = PictureArea(usable.width, usable.height);
    const bool fits = leastWidth <= usable.width && leastHeight <= usable.height;
    // The lower bound wins even over the usable area, in which case the centring below gives an
    // origin outside it.
    width = std::max(Width, fits ? leastWidth : largest.width);
    height = std::max(Height, fits ? leastHeight : largest.height);
  }
  return {usable.x + (usable.width - width) / 2, usable.y + (usable.height - height) / 2, width,
          height};
}

int NearestSource(int i, int size, int screenSize) {
  // The centre (i + 1/2) * screenSize / size, doubled to stay in integers. With 320 shown as 960,
  // positions 0 to 2 give 0 and position 3 gives 1.
  return (2 * i + 1) * screenSize / (2 * size);
}

void FitColumns(int width, ColumnStarts& starts) {
  int x = 0;
  // NearestSource never decreases with x, so x carries on from the previous column. It stays below
  // ScreenWidth, so the last entry comes out as `width`.
  for (int column = 0; column <= ScreenWidth; ++column) {
    while (x < width && NearestSource(x, width, ScreenWidth) < column) ++x;
    starts[column] = x;
  }
}

PictureSpan ChangedColumns(const uint8_t* shown, const uint8_t* source) {
  // Equal rows must leave here: the two loops below have no bound of their own and stop only at a
  // difference.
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
  // Matches no screen row, so the first row drawn is converted and never copied from above.
  int previousSourceRow = -1;
  for (int y = 0; y < canvas.height; ++y) {
    const int sourceRow = NearestSource(y, canvas.height, ScreenHeight);
    const PictureSpan span = source.changed[sourceRow];
    if (span.Empty()) continue;
    auto* row =
        reinterpret_cast<uint32_t*>(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch);
    const int first = source.columnStarts[span.first];
    const int end = source.columnStarts[span.end];
    // Canvas rows showing one screen row are adjacent and share its span, so the row above already
    // holds these pixels from this same pass.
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
  // `right` is exclusive but `bottom` is the last row drawn, hence the 1.
  return {left, top, right - left, bottom - top + 1};
}

// Along a shrunk side, output pixel i covers [i * sourceSize, (i + 1) * sourceSize) and source
// pixel j covers [j * size, (j + 1) * size), in units of 1 / (size * sourceSize) of the side.
PictureSpan ScaleSide::Sources(int i) const {
  if (size >= sourceSize) {
    const int nearest = NearestSource(i, size, sourceSize);
    return {nearest, nearest + 1};
  }
  // Rounded down at the start and up at the end, to include partly covered pixels. With 5 shown as
  // 2, output 0 takes 0 to 2 and output 1 takes 2 to 4, sharing pixel 2.
  return {i * sourceSize / size, ((i + 1) * sourceSize + size - 1) / size};
}

int ScaleSide::Weight(int i, int source) const {
  // The single pixel carries the full sum, so the divisor in AveragePixel holds even when only the
  // other side shrinks.
  if (size >= sourceSize) return sourceSize;
  // The overlap of the two intervals. With 5 shown as 2, output 0 weighs its pixels 2, 2 and 1,
  // which add up to 5.
  return std::min((i + 1) * sourceSize, (source + 1) * size) -
         std::max(i * sourceSize, source * size);
}

PictureSpan ScaleSide::Outputs(PictureSpan sources) const {
  PictureSpan outputs{size, 0};
  for (int i = 0; i < size; ++i) {
    const PictureSpan from = Sources(i);
    // Both spans exclude their end, so spans that merely touch do not overlap.
    if (from.end <= sources.first || from.first >= sources.end) continue;
    outputs.first = std::min(outputs.first, i);
    outputs.end = i + 1;
  }
  return outputs.Empty() ? PictureSpan{0, 0} : outputs;
}

namespace {

const uint8_t* PixelAt(const Canvas& canvas, int x, int y) {
  return canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch + static_cast<ptrdiff_t>(x) * 4;
}

// One output pixel, the weighted average of the source pixels its area covers, channel by
// channel, rounded to the nearest.
uint32_t AveragePixel(const Canvas& source, const ScaleSide& columns, PictureSpan fromColumns,
                      int x, const ScaleSide& rows, PictureSpan fromRows, int y) {
  // A sum can reach 255 times the source's pixel count, plus half that count for rounding, which
  // must fit in 32 bits: about 16.8 million pixels at most.
  uint32_t sums[4] = {};
  for (int row = fromRows.first; row < fromRows.end; ++row) {
    const uint32_t rowWeight = rows.Weight(y, row);
    for (int column = fromColumns.first; column < fromColumns.end; ++column) {
      const uint32_t weight = rowWeight * columns.Weight(x, column);
      const uint8_t* pixel = PixelAt(source, column, row);
      for (int channel = 0; channel < 4; ++channel) sums[channel] += weight * pixel[channel];
    }
  }
  const uint32_t total = static_cast<uint32_t>(columns.sourceSize) * rows.sourceSize;
  uint8_t channels[4];
  for (int channel = 0; channel < 4; ++channel) {
    channels[channel] = static_cast<uint8_t>((sums[channel] + total / 2) / total);
  }
  uint32_t pixel = 0;
  // Copying bytes puts each channel back at the offset it was read from, whatever the processor's
  // byte order.
  std::memcpy(&pixel, channels, sizeof pixel);
  return pixel;
}

}  // namespace

void ScalePicture(const Canvas& source, const Canvas& target, PictureSpan rows) {
  const ScaleSide columns{source.width, target.width};
  const ScaleSide sourceRows{source.height, target.height};
  // Clipped to the target, so the span may reach past either edge.
  for (int y = std::max(rows.first, 0); y < std::min(rows.end, target.height); ++y) {
    const PictureSpan fromRows = sourceRows.Sources(y);
    auto* out =
        reinterpret_cast<uint32_t*>(target.pixels + static_cast<ptrdiff_t>(y) * target.pitch);
    for (int x = 0; x < target.width; ++x) {
      const PictureSpan fromColumns = columns.Sources(x);
      // An average of one pixel is that pixel, so the copy gives the same result without the
      // arithmetic.
      if (fromColumns.end - fromColumns.first == 1 && fromRows.end - fromRows.first == 1) {
        std::memcpy(out + x, PixelAt(source, fromColumns.first, fromRows.first), sizeof *out);
      } else {
        out[x] = AveragePixel(source, columns, fromColumns, x, sourceRows, fromRows, y);
      }
    }
  }
}
