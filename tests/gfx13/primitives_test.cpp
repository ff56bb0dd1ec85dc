#include "gfx13/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/test_surface.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

struct LineCase {
  int16_t x1, y1, x2, y2;
  std::vector<std::pair<int, int>> pixels;  // in drawing order, first to last
};

// Each pixel of a line is drawn once, so the surface shows the set; the order is fixed by the
// first and last pixel being the endpoints and one pixel per step of the major axis.
TEST(DrawLineTest, DrawsThePixelsOfTheSteppingRule) {
  const std::vector<LineCase> cases = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
      {1, 2, 0, 0, {{1, 2}, {0, 1}, {0, 0}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {319, 199, 316, 199, {{319, 199}, {318, 199}, {317, 199}, {316, 199}}},
      {7, 9, 7, 6, {{7, 9}, {7, 8}, {7, 7}, {7, 6}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "DrawLine(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")");
    TestSurface surface;
    DrawLine(c.x1, c.y1, c.x2, c.y2, 9, surface.Segment());
    EXPECT_EQ(surface.Drawn(), Pixels(c.pixels.begin(), c.pixels.end()));
    EXPECT_EQ(surface.At(c.x1, c.y1), 9);
  }
}

TEST(DrawLineTest, SwappedEndpointsCanChooseOtherPixels) {
  TestSurface forward;
  TestSurface backward;
  DrawLine(0, 0, 4, 1, 1, forward.Segment());
  DrawLine(4, 1, 0, 0, 1, backward.Segment());
  EXPECT_NE(forward.Drawn(), backward.Drawn());
  EXPECT_EQ(forward.Drawn().size(), backward.Drawn().size());
}

TEST(DrawLineTest, LongLinesHaveOnePixelPerMajorStep) {
  TestSurface surface;
  DrawLine(0, 0, 319, 199, 1, surface.Segment());
  const Pixels drawn = surface.Drawn();
  EXPECT_EQ(drawn.size(), 320u);
  std::set<int> columns;
  for (const auto& pixel : drawn) columns.insert(pixel.first);
  EXPECT_EQ(columns.size(), 320u);
  EXPECT_EQ(surface.At(319, 199), 1);
}

struct SpanCase {
  int16_t x1, x2, y;
  int firstOffset, endOffset;  // the bytes [firstOffset, endOffset) are written
};

TEST(HLineTest, WritesFromLeftColumnUpToButNotIncludingRight) {
  const std::vector<SpanCase> cases = {
      {10, 10, 4, 0, 0},        // empty
      {10, 11, 4, 1290, 1291},  // one pixel
      {0, 320, 7, 2240, 2560},  // whole row
      {3, 8, 0, 3, 8},          // odd length: a byte, then two words
      {2, 8, 0, 2, 8},          // even length
      {319, 320, 199, 63999, 64000},
      {12, 5, 3, 0, 0},  // x1 > x2: nothing
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "HLine(" << c.x1 << ", " << c.x2 << ", " << c.y << ")");
    TestSurface surface;
    HLine(c.x1, c.x2, c.y, 5, surface.Segment());
    std::set<int> expected;
    for (int offset = c.firstOffset; offset < c.endOffset; ++offset) expected.insert(offset);
    EXPECT_EQ(surface.DrawnOffsets(), expected);
    EXPECT_TRUE(surface.GuardsIntact());
  }
}

// A short span is merged into the 16 bytes around it and a long one covered by overlapping
// blocks: at every start and length, on the first, a middle and the last row, exactly the span
// takes the colour and every other byte keeps what it held.
TEST(HLineTest, EverySpanLeavesEveryOtherByteAsItWas) {
  TestSurface surface;
  uint8_t* const pixels = surface.Pixels();
  std::vector<uint8_t> pattern(SurfaceSize);
  for (int offset = 0; offset < SurfaceSize; ++offset) {
    pattern[offset] = static_cast<uint8_t>(1 + offset % 251);  // never the colour 0
  }
  std::memcpy(pixels, pattern.data(), SurfaceSize);
  for (const int16_t y : {0, 100, 199}) {
    // The row and its neighbours on the surface.
    const int from = std::max(y - 1, 0) * ScreenWidth;
    const int to = (std::min(y + 1, ScreenHeight - 1) + 1) * ScreenWidth;
    for (int16_t x1 = 0; x1 <= ScreenWidth; ++x1) {
      for (int16_t x2 = x1; x2 <= ScreenWidth; ++x2) {
        HLine(x1, x2, y, 0, surface.Segment());
        std::vector<uint8_t> expected(pattern.begin() + from, pattern.begin() + to);
        std::fill_n(expected.begin() + y * ScreenWidth - from + x1, x2 - x1, uint8_t{0});
        ASSERT_EQ(std::memcmp(pixels + from, expected.data(), expected.size()), 0)
            << "HLine(" << x1 << ", " << x2 << ", " << y << ")";
        std::memcpy(pixels + y * ScreenWidth, pattern.data() + y * ScreenWidth, ScreenWidth);
      }
    }
  }
  EXPECT_EQ(std::memcmp(pixels, pattern.data(), SurfaceSize), 0);
  EXPECT_TRUE(surface.GuardsIntact());
}

TEST(PutPixelTest, LastPixelIsTheLastByteOfTheSurface) {
  TestSurface surface;
  PutPixel(319, 199, 200, surface.Segment());
  EXPECT_EQ(surface.DrawnOffsets(), std::set<int>{63999});
  EXPECT_EQ(surface.Pixels()[63999], 200);
  EXPECT_TRUE(surface.GuardsIntact());
}

// Off the surface nothing is drawn: no write wraps into a neighbouring row or leaves the 64000
// bytes, and the on-surface part of a line keeps the pixels its stepping rule gives.
TEST(ClippingTest, NothingIsDrawnOffTheSurface) {
  TestSurface surface;
  const BufferSegment s = surface.Segment();
  PutPixel(320, 0, 1, s);
  PutPixel(-1, 1, 1, s);
  PutPixel(0, 200, 1, s);
  PutPixel(5, -1, 1, s);
  PutPixel(-32768, 32767, 1, s);
  HLine(0, 320, -1, 1, s);
  HLine(0, 320, 200, 1, s);
  HLine(-32768, 32767, 32767, 1, s);
  HLine(330, 340, 20, 1, s);
  HLine(-40, -10, 20, 1, s);
  DrawLine(-50, -50, -10, -1, 1, s);
  DrawLine(-32768, -32768, 32767, 32767, 1, s);
  DrawLine(32767, -32768, -32768, 32767, 1, s);
  EXPECT_TRUE(surface.Drawn().empty());
  EXPECT_TRUE(surface.GuardsIntact());
}

TEST(ClippingTest, PartlyVisibleCallsDrawTheirVisiblePart) {
  TestSurface surface;
  const BufferSegment s = surface.Segment();
  HLine(310, 330, 5, 1, s);          // columns 310-319 of row 5
  HLine(-5, 3, 8, 1, s);             // columns 0-2 of row 8
  DrawLine(317, 10, 321, 10, 1, s);  // (317,10)-(319,10)
  DrawLine(-2, 12, 2, 13, 1, s);     // stepping from (-2,12): (0,13), (1,13), (2,13)
  DrawLine(3, 198, 3, 202, 1, s);    // (3,198), (3,199)

  Pixels expected;
  for (int x = 310; x < 320; ++x) expected.emplace(x, 5);
  for (int x = 0; x < 3; ++x) expected.emplace(x, 8);
  for (int x = 317; x < 320; ++x) expected.emplace(x, 10);
  for (int x = 0; x < 3; ++x) expected.emplace(x, 13);
  expected.emplace(3, 198);
  expected.emplace(3, 199);
  EXPECT_EQ(surface.Drawn(), expected);
  EXPECT_TRUE(surface.GuardsIntact());
}

}  // namespace
