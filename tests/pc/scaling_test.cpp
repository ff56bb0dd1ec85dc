// The window's picture without a window: its area, the first window's size, the scaling rule
// of every back end, and what is drawn again.
#include "pc/backends/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/backends/text_picture.h"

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

// Wide enough, the first window is the largest multiple of 320x240 within 80 % of the screen;
// where that is narrower than the text screen (720 dots), it is the 4:3 area 720 wide, or the
// largest 4:3 area that fits.
TEST(PictureTest, TheFirstWindowShrinksNeitherScreenWhereTheScreenAllows) {
  constexpr int Least = 720;
  struct Case {
    PictureRect usable;
    PictureRect window;
  } const cases[] = {
      {{0, 0, 1280, 1024}, {160, 152, 960, 720}},
      {{0, 0, 1920, 1080}, {480, 180, 960, 720}},  // 80 % of 1080 holds three times 240
      {{0, 0, 3840, 2160}, {800, 240, 2240, 1680}},
      {{0, 27, 1366, 741}, {323, 127, 720, 540}},  // below a panel: 640x480 would shrink text
      {{0, 0, 1280, 800}, {280, 130, 720, 540}},
      {{0, 27, 1024, 573}, {152, 43, 720, 540}},       // a netbook's screen, with its panel
      {{1920, 0, 1280, 1024}, {2080, 152, 960, 720}},  // the second of two screens
      {{0, 0, 720, 540}, {0, 0, 720, 540}},            // just room for it
      {{0, 0, 640, 480}, {0, 0, 640, 480}},            // no room: the largest that fits
      {{0, 24, 800, 500}, {66, 24, 667, 500}},
      {{0, 0, 320, 240}, {0, 0, 320, 240}},
      {{0, 0, 300, 200}, {-10, -20, 320, 240}},  // too small: at least 320x240
  };
  for (const Case& c : cases) {
    const PictureRect window = FirstWindowArea(c.usable, Least);
    const std::string name = std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height);
    EXPECT_EQ(window.x, c.window.x) << name;
    EXPECT_EQ(window.y, c.window.y) << name;
    EXPECT_EQ(window.width, c.window.width) << name;
    EXPECT_EQ(window.height, c.window.height) << name;
  }
}

// ----- The scaling rule -----

struct SideCase {
  int sourceSize;
  int size;
};
const SideCase Sides[] = {{720, 640}, {720, 320}, {720, 719}, {400, 300}, {400, 123},
                          {7, 3},     {720, 720}, {400, 480}, {320, 1000}};

// Shrunk, an output pixel's weights are the lengths of its area that each source pixel covers:
// they add up to the source's size, and each source pixel is spread whole over the outputs, so
// that none is lost. Enlarged, an output pixel is the one source pixel under its centre.
TEST(ScaleSideTest, EachOutputIsTheAreaItCoversAndNoSourcePixelIsLost) {
  for (const SideCase& c : Sides) {
    const ScaleSide side{c.sourceSize, c.size};
    const std::string name = std::to_string(c.sourceSize) + " as " + std::to_string(c.size);
    std::vector<long> spread(c.sourceSize, 0);
    for (int i = 0; i < c.size; ++i) {
      const PictureSpan sources = side.Sources(i);
      ASSERT_FALSE(sources.Empty()) << name << " at " << i;
      int total = 0;
      for (int j = sources.first; j < sources.end; ++j) {
        ASSERT_GT(side.Weight(i, j), 0) << name << " at " << i << " from " << j;
        total += side.Weight(i, j);
        spread[j] += side.Weight(i, j);
      }
      EXPECT_EQ(total, c.sourceSize) << name << " at " << i;
      if (c.size >= c.sourceSize) {
        EXPECT_EQ(sources.first, (2 * i + 1) * c.sourceSize / (2 * c.size)) << name << " at " << i;
        EXPECT_EQ(sources.end, sources.first + 1) << name << " at " << i;
      }
    }
    if (c.size < c.sourceSize) {
      for (int j = 0; j < c.sourceSize; ++j) ASSERT_EQ(spread[j], c.size) << name << " of " << j;
    }
  }
}

// The outputs that a run of sources reaches are exactly those made from any of them.
TEST(ScaleSideTest, OutputsOfSourcesAreThoseMadeFromThem) {
  for (const SideCase& c : Sides) {
    const ScaleSide side{c.sourceSize, c.size};
    for (const PictureSpan sources :
         {PictureSpan{0, 1}, PictureSpan{c.sourceSize - 1, c.sourceSize},
          PictureSpan{c.sourceSize / 3, c.sourceSize / 2}, PictureSpan{0, c.sourceSize}}) {
      if (sources.Empty()) continue;
      const PictureSpan outputs = side.Outputs(sources);
      for (int i = 0; i < c.size; ++i) {
        const PictureSpan from = side.Sources(i);
        const bool reached = from.first < sources.end && from.end > sources.first;
        const bool inside = i >= outputs.first && i < outputs.end;
        ASSERT_EQ(inside, reached) << c.sourceSize << " as " << c.size << ", sources "
                                   << sources.first << "-" << sources.end << ", output " << i;
      }
    }
  }
  EXPECT_TRUE(ScaleSide({400, 300}).Outputs({0, 0}).Empty());
}

using Pixels = std::vector<uint32_t>;

Canvas CanvasOf(Pixels& pixels, int width, int height) {
  return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height};
}

uint8_t Channel(uint32_t pixel, int channel) {
  return static_cast<uint8_t>(pixel >> (8 * channel));
}

// Halved on both sides, each output pixel is the average of a block of two by two, each of its
// four channels on its own, rounded to the nearest.
TEST(ScalePictureTest, HalvingAveragesEachBlockOfTwoByTwo) {
  constexpr int Width = 8;
  constexpr int Height = 6;
  Pixels source(Width * Height);
  std::mt19937 random(7);
  for (uint32_t& pixel : source) pixel = static_cast<uint32_t>(random());
  Pixels target(Width / 2 * Height / 2, 0);
  ScalePicture(CanvasOf(source, Width, Height), CanvasOf(target, Width / 2, Height / 2),
               {0, Height / 2});
  for (int y = 0; y < Height / 2; ++y) {
    for (int x = 0; x < Width / 2; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (const int at : {2 * y * Width + 2 * x, 2 * y * Width + 2 * x + 1,
                             (2 * y + 1) * Width + 2 * x, (2 * y + 1) * Width + 2 * x + 1}) {
          sum += Channel(source[at], channel);
        }
        ASSERT_EQ(Channel(target[y * Width / 2 + x], channel), (sum + 2) / 4)
            << x << "," << y << " channel " << channel;
      }
    }
  }
}

// Only the rows asked for are drawn.
TEST(ScalePictureTest, DrawsOnlyTheRowsAskedFor) {
  Pixels source(16 * 8, 0x01020304);
  constexpr uint32_t Untouched = 0xDEADBEEF;
  Pixels target(10 * 6, Untouched);
  ScalePicture(CanvasOf(source, 16, 8), CanvasOf(target, 10, 6), {2, 4});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(target[y * 10 + x], y >= 2 && y < 4 ? 0x01020304 : Untouched) << x << "," << y;
    }
  }
}

// The text screen as the PC draws it at its own size, 720x400, with words whose thin strokes
// a lost column or row would take away ("m" read as "n"), in the screen's grey on black.
class ScaledTextTest : public testing::Test {
 protected:
  static constexpr uint32_t Grey = 0xAAAAAA;

  ScaledTextTest() {
    for (int i = 0; i < TextScreenBytes; i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = TextAttribute;
    }
    Write(0, 3, "termina la demostraci\xA2n.  M: dibuja la malla");
    Write(2, 10, "mmmm MMMM wwww WWWW ||||| ==== ####");
    Write(79 - 9, 24, "mEmOrIa ok");
    for (int i = 0; i < TextColourCount; ++i) {
      colours_[i] = TextColours[i].red << 16 | TextColours[i].green << 8 | TextColours[i].blue;
    }
    own_ = Draw(TextPictureWidth, TextPictureHeight);
  }

  void Write(int column, int row, const char* text) {
    for (; *text != 0; ++text, ++column) cells_[(row * TextColumns + column) * 2] = *text;
  }

  // The screen drawn straight at a size, each pixel the dot under its centre.
  Pixels Draw(int width, int height) const {
    Pixels pixels(static_cast<size_t>(width) * height, 0);
    const Canvas canvas{const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(pixels.data())),
                        width * 4, width, height};
    DrawTextRows(canvas, {cells_, {0, 0}, false}, colours_, 0, TextRows);
    return pixels;
  }

  Pixels Scaled(int width, int height) {
    Pixels pixels(static_cast<size_t>(width) * height, 0);
    ScalePicture(CanvasOf(own_, TextPictureWidth, TextPictureHeight),
                 CanvasOf(pixels, width, height), {0, height});
    return pixels;
  }

  // The first of the text's grey dots that the picture, `width` x `height`, does not show (no
  // ink in the pixel under the dot's centre), or of the picture's pixels that shows ink where
  // the area it covers has none; empty when there is no such.
  std::string FirstLoss(const Pixels& picture, int width, int height) const {
    for (int y = 0; y < TextPictureHeight; ++y) {
      for (int x = 0; x < TextPictureWidth; ++x) {
        if (own_[y * TextPictureWidth + x] != Grey) continue;
        const int px = (2 * x + 1) * width / (2 * TextPictureWidth);
        const int py = (2 * y + 1) * height / (2 * TextPictureHeight);
        if (picture[py * width + px] == 0) {
          return "dot " + std::to_string(x) + "," + std::to_string(y) + " lost";
        }
      }
    }
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        if (picture[py * width + px] != 0 && !InkUnder(px, py, width, height)) {
          return "pixel " + std::to_string(px) + "," + std::to_string(py) + " added";
        }
      }
    }
    return {};
  }

  // Whether any dot in the area a pixel of a `width` x `height` picture covers is ink.
  bool InkUnder(int px, int py, int width, int height) const {
    const double left = static_cast<double>(px) * TextPictureWidth / width;
    const double top = static_cast<double>(py) * TextPictureHeight / height;
    const double right = static_cast<double>(px + 1) * TextPictureWidth / width;
    const double bottom = static_cast<double>(py + 1) * TextPictureHeight / height;
    for (int y = static_cast<int>(top); y < bottom && y < TextPictureHeight; ++y) {
      for (int x = static_cast<int>(left); x < right && x < TextPictureWidth; ++x) {
        if (own_[y * TextPictureWidth + x] != 0) return true;
      }
    }
    return false;
  }

  uint8_t cells_[TextScreenBytes] = {};
  uint32_t colours_[TextColourCount] = {};
  Pixels own_;
};

// Shown smaller than its own pixels, in either side or both, every dot of the text still shows,
// and no ink appears where there was none: the sizes of a 640x480 window, of the page on small
// screens, of the smallest window. Drawn by nearest neighbour instead, the same check fails.
TEST_F(ScaledTextTest, ShrunkTheTextKeepsEveryColumnAndRow) {
  const struct {
    int width;
    int height;
  } sizes[] = {{640, 480}, {540, 405}, {480, 360}, {320, 240}, {700, 400}, {720, 300}, {719, 399}};
  for (const auto& size : sizes) {
    EXPECT_EQ(FirstLoss(Scaled(size.width, size.height), size.width, size.height), "")
        << size.width << "x" << size.height;
  }
  EXPECT_NE(FirstLoss(Draw(640, 480), 640, 480), "") << "nearest neighbour kept every column";
}

// Enlarged (or at its own size), the text is drawn by nearest neighbour, as the PC draws it
// straight at that size: blocks of whole colours, no blur.
TEST_F(ScaledTextTest, EnlargedTheTextIsNearestNeighbour) {
  for (const auto& size : {std::pair{720, 400}, std::pair{720, 540}, std::pair{960, 720},
                           std::pair{1440, 800}, std::pair{2240, 1680}}) {
    EXPECT_EQ(Scaled(size.first, size.second), Draw(size.first, size.second))
        << size.first << "x" << size.second;
  }
}

}  // namespace
