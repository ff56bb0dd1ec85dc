/*
 * Plays a GIF through giflib into full-screen frames and, separately, walks a GIF's raw bytes
 * without decoding them. ReadGif loads the file, then has Draw paint each image onto one running
 * screen and stores a copy after each, so the order of the images matters. ShownAt and Length work
 * on the stored delays. LayOutGif moves a GifCursor over the bytes until a trailer, an unknown
 * block or the cursor's ended flag stops it.
 */
#include "tests/support/gif_image.h"

#include <gif_lib.h>

#include <cstring>

namespace {

int LoopCount(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3) {
      // The count is little-endian after a leading byte: 1, 44, 1 gives 44 + 256 = 300.
      return blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
    }
  }
  return -1;
}

// Draws one frame over `frame`, which holds the screen as the frames before left it.
void Draw(const GifFileType* file, int n, GifFrame& frame) {
  const SavedImage& image = file->SavedImages[n];
  const GifImageDesc& desc = image.ImageDesc;
  GraphicsControlBlock control{};
  // Without a graphics control extension giflib gives a delay of 0 and a transparent index of -1,
  // which no pixel equals.
  DGifSavedExtensionToGCB(const_cast<GifFileType*>(file), n, &control);
  frame.left = desc.Left;
  frame.top = desc.Top;
  frame.width = desc.Width;
  frame.height = desc.Height;
  frame.delay = control.DelayTime;
  frame.disposal = control.DisposalMode;
  frame.transparent = control.TransparentColor;
  frame.ownColours = desc.ColorMap != nullptr;
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : file->SColorMap;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      const uint8_t index = image.RasterBits[y * desc.Width + x];
      if (index == control.TransparentColor) continue;
      // The raster counts from the frame's own corner: on a screen 320 wide, pixel (3, 1) of a
      // frame at Left 10, Top 2 lands at 3 * 320 + 13 = 973.
      const size_t at = static_cast<size_t>(desc.Top + y) * file->SWidth + desc.Left + x;
      frame.indexes[at] = index;
      const GifColorType colour =
          map != nullptr && index < map->ColorCount ? map->Colors[index] : GifColorType{};
      frame.rgb[3 * at] = colour.Red;
      frame.rgb[3 * at + 1] = colour.Green;
      frame.rgb[3 * at + 2] = colour.Blue;
    }
  }
}

}  // namespace

int GifAnimation::Length() const {
  int length = 0;
  for (const GifFrame& frame : frames) length += frame.delay;
  return length;
}

// With delays 5 and 10, time 4 shows the first frame, 5 the second, and 15 or later still the
// last. There must be at least one frame.
const GifFrame& GifAnimation::ShownAt(int hundredths) const {
  int end = 0;
  for (const GifFrame& frame : frames) {
    end += frame.delay;
    if (hundredths < end) return frame;
  }
  return frames.back();
}

bool ReadGif(const std::string& path, GifAnimation& gif, std::string* reason) {
  int error = D_GIF_SUCCEEDED;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr || DGifSlurp(file) != GIF_OK) {
    if (reason != nullptr) *reason = GifErrorString(file != nullptr ? file->Error : error);
    if (file != nullptr) DGifCloseFile(file, &error);
    return false;
  }
  gif = {};
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.colourResolution = file->SColorResolution;
  gif.aspectByte = file->AspectByte;
  if (file->ImageCount > 0) {
    const SavedImage& first = file->SavedImages[0];
    gif.loops = LoopCount(first.ExtensionBlocks, first.ExtensionBlockCount);
  }
  GifFrame screen;
  screen.indexes.assign(static_cast<size_t>(file->SWidth) * file->SHeight, 0);
  screen.rgb.assign(screen.indexes.size() * 3, 0);
  for (int n = 0; n < file->ImageCount; ++n) {
    Draw(file, n, screen);
    gif.frames.push_back(screen);
  }
  DGifCloseFile(file, &error);
  return true;
}

namespace {

// The reader's place in the bytes; every read past their end leaves it ended.
struct GifCursor {
  const std::string& bytes;
  size_t at = 0;
  bool ended = false;

  int Byte() {
    if (at >= bytes.size()) {
      ended = true;
      return -1;
    }
    return static_cast<uint8_t>(bytes[at++]);
  }
  void Skip(size_t count) {
    // The place never passes the size, so this subtraction cannot wrap round.
    if (bytes.size() - at < count) {
      ended = true;
      at = bytes.size();
      return;
    }
    at += count;
  }
  // Data sub-blocks up to their empty terminator.
  void SkipSubBlocks() {
    for (int size = Byte(); size > 0; size = Byte()) Skip(static_cast<size_t>(size));
  }
};

size_t ColourTableSize(int flags) {
  // Flags 0x87 give 3 << 8 = 768 bytes, 256 colours of three bytes each; without the top bit there
  // is no table.
  return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
}

}  // namespace

GifLayout LayOutGif(const std::string& bytes) {
  GifLayout layout;
  if (bytes.compare(0, 6, "GIF89a") != 0 && bytes.compare(0, 6, "GIF87a") != 0) return layout;
  GifCursor cursor{bytes, 6};
  cursor.Skip(4);
  const int flags = cursor.Byte();
  cursor.Skip(2);
  cursor.Skip(ColourTableSize(flags));
  layout.valid = true;
  while (!cursor.ended) {
    // At the end of the bytes this is -1, which matches no branch, so a file cut short stays valid
    // but has no trailer.
    const int introducer = cursor.Byte();
    if (introducer == 0x3B) {
      layout.trailer = true;
      layout.bytesAfterTrailer = bytes.size() - cursor.at;
      return layout;
    }
    if (introducer == 0x21) {
      cursor.Byte();  // the extension's label
      cursor.SkipSubBlocks();
    } else if (introducer == 0x2C) {
      cursor.Skip(8);
      cursor.Skip(ColourTableSize(cursor.Byte()));
      cursor.Byte();  // the LZW code size
      cursor.SkipSubBlocks();
      // A frame lacking even just its terminator has set ended, and is not counted.
      if (!cursor.ended) ++layout.wholeFrames;
    } else if (introducer >= 0) {
      layout.valid = false;
      return layout;
    }
  }
  return layout;
}
