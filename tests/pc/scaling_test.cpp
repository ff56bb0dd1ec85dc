// The window's picture without a window: its area, its scaling and what is drawn again.
#include "pc/backends/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(PictureTest, AreaIsTheLargest4To3RectangleCentred) {
  struct Case {
    int width;
    int height;
    PictureRect area;
  } const cases[] = {
      {960, 720, {0, 0, 960, 720}},     // exactly 4:3
      {1000, 500, {166, 0, 667, 500}},  // wider: bars left and right
      {640, 1000, {0, 260, 640, 480}},  // taller: bars above and below
      {321, 240, {0, 0, 320, 240}},     // one column too wide for 4:3
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PictureRect area = PictureArea(c.width, c.height);
    EXPECT_EQ(area.x, c.area.x) << c.width << "x" << c.height;
    EXPECT_EQ(area.y, c.area.y) << c.width << "x" << c.height;
    EXPECT_EQ(area.width, c.area.width) << c.width << "x" << c.height;
    EXPECT_EQ(area.height, c.area.height) << c.width << "x" << c.height;
  }
}

// Every canvas column shows the screen column under its centre, and the columns of each screen
// column follow one another without a gap.
TEST(PictureTest, ColumnsSpreadTheScreenOverTheCanvasByNearestNeighbour) {
  for (const int width : {320, 640, 667, 960, 1000, 333, 100}) {
    ColumnStarts starts;
    FitColumns(width, starts);
    EXPECT_EQ(starts[0], 0) << width;
    EXPECT_EQ(starts[ScreenWidth], width) << width;
    for (int column = 0; column < ScreenWidth; ++column) {
      for (int x = starts[column]; x < starts[column + 1]; ++x) {
        ASSERT_EQ(NearestSource(x, width, ScreenWidth), column) << width << " at " << x;
      }
    }
  }
}

TEST(PictureTest, ChangedColumnsRunFromTheFirstToTheLastDifference) {
  struct Case {
    std::vector<int> changed;  // the columns that differ
    PictureSpan span;
  } const cases[] = {
      {{}, {0, 0}}, {{0}, {0, 1}}, {{319}, {319, 320}}, {{5, 200}, {5, 201}}, {{0, 319}, {0, 320}},
  };
  for (const Case& c : cases) {
    uint8_t shown[ScreenWidth] = {};
    uint8_t source[ScreenWidth] = {};
    for (const int column : c.changed) source[column] = 1;
    const PictureSpan span = ChangedColumns(shown, source);
    EXPECT_EQ(span.first, c.span.first) << testing::PrintToString(c.changed);
    EXPECT_EQ(span.end, c.span.end) << testing::PrintToString(c.changed);
  }
}

class DrawRowsTest : public testing::Test {
 protected:
  static constexpr int Width = 640;
  static constexpr int Height = 480;
  static constexpr uint32_t Untouched = 0xDEADBEEF;

  DrawRowsTest() : canvas_(Width * Height, Untouched) {
    for (int i = 0; i < SurfaceSize; ++i) screen_[i] = static_cast<uint8_t>(i * 7 % 251);
    for (int i = 0; i < DacEntries; ++i) colours_[i] = 0x01000000u * i + 0x10203u;
    FitColumns(Width, starts_);
  }

  PictureRect Draw() {
    const Canvas canvas{reinterpret_cast<uint8_t*>(canvas_.data()), Width * 4, Width, Height};
    return DrawRows(canvas, {screen_, changed_, starts_, colours_});
  }

  // The colour of the screen pixel nearest the canvas pixel's centre.
  uint32_t Expected(int x, int y) const {
    const int row = NearestSource(y, Height, ScreenHeight);
    return colours_[screen_[row * ScreenWidth + NearestSource(x, Width, ScreenWidth)]];
  }

  uint8_t screen_[SurfaceSize];
  uint32_t colours_[DacEntries];
  ColumnStarts starts_;
  PictureSpan changed_[ScreenHeight] = {};
  std::vector<uint32_t> canvas_;
};

TEST_F(DrawRowsTest, AWholeScreenIsEveryCanvasPixelFromItsNearestScreenPixel) {
  for (PictureSpan& span : changed_) span = WholeRow;
  const PictureRect drawn = Draw();
  EXPECT_EQ(drawn.x, 0);
  EXPECT_EQ(drawn.y, 0);
  EXPECT_EQ(drawn.width, Width);
  EXPECT_EQ(drawn.height, Height);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x)
      ASSERT_EQ(canvas_[y * Width + x], Expected(x, y)) << x << "," << y;
  }
}

// Screen row 100, columns 10 to 19, is canvas rows 240 and 241 and columns 20 to 39: only they
// are drawn, and they bound what was.
TEST_F(DrawRowsTest, OnlyTheChangedColumnsOfChangedRowsAreDrawn) {
  changed_[100] = {10, 20};
  const PictureRect drawn = Draw();
  EXPECT_EQ(drawn.x, 20);
  EXPECT_EQ(drawn.y, 240);
  EXPECT_EQ(drawn.width, 20);
  EXPECT_EQ(drawn.height, 2);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const bool inside = x >= 20 && x < 40 && y >= 240 && y < 242;
      ASSERT_EQ(canvas_[y * Width + x], inside ? Expected(x, y) : Untouched) << x << "," << y;
    }
  }
}

TEST_F(DrawRowsTest, NothingChangedDrawsNothing) {
  const PictureRect drawn = Draw();
  EXPECT_EQ(drawn.width, 0);
  EXPECT_EQ(drawn.height, 0);
  EXPECT_EQ(std::count(canvas_.begin(), canvas_.end(), Untouched), Width * Height);
}

}  // namespace

namespace {

TEST(PictureTest, TheFirstWindowIsTheLargestMultipleOf320x240WithinFourFifthsOfTheScreen) {
  struct Case {
    PictureRect usable;
    PictureRect window;
  } const cases[] = {
      {{0, 0, 640, 480}, {160, 120, 320, 240}},
      {{0, 0, 1280, 1024}, {160, 152, 960, 720}},
      {{0, 0, 1920, 1080}, {480, 180, 960, 720}},  // 80 % of 1080 holds three times 240
      {{0, 0, 3840, 2160}, {800, 240, 2240, 1680}},
      {{0, 27, 1366, 741}, {363, 157, 640, 480}},      // below a panel
      {{1920, 0, 1280, 1024}, {2080, 152, 960, 720}},  // the second of two screens
      {{0, 0, 320, 240}, {0, 0, 320, 240}},            // too small: at least 320x240
      {{0, 0, 300, 200}, {-10, -20, 320, 240}},
  };
  for (const Case& c : cases) {
    const PictureRect window = FirstWindowArea(c.usable);
    const std::string name = std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height);
    EXPECT_EQ(window.x, c.window.x) << name;
    EXPECT_EQ(window.y, c.window.y) << name;
    EXPECT_EQ(window.width, c.window.width) << name;
    EXPECT_EQ(window.height, c.window.height) << name;
  }
}

}  // namespace
