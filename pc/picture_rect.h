// Where on a picture something lies, in its pixels or its text cells: the screen's, a canvas' or
// the window's. Columns and rows count from the top left; a rectangle or a run ends before its
// last index plus one.
#pragma once

// Columns [x, x + width), rows [y, y + height); empty when either size is not above 0.
struct PictureRect {
  int x;
  int y;
  int width;
  int height;

  bool Empty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
};

// The rows or the columns from `first` up to `end`, along one side of a picture; none when `end`
// is not above `first`.
struct PictureSpan {
  int first;
  int end;

  bool Empty() const { return end <= first; }
};
