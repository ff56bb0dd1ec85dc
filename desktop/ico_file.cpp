#include "desktop/ico_file.h"

#include <cstdint>

#include "desktop/png_file.h"

namespace {

constexpr int PngSide = 256;  // the side whose image is a PNG
constexpr uint32_t IconType = 1;
constexpr uint32_t HeaderBytes = 6;
constexpr uint32_t EntryBytes = 16;
constexpr uint32_t BitmapHeaderBytes = 40;
constexpr uint32_t BitsPerPixel = 32;
constexpr uint8_t HalfOpaque = 128;

// `value` in `count` bytes, the lowest first, as every number of the format is.
void PutLittleEndian(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

// The picture as a bitmap of Windows (a DIB, whose height counts the mask's rows too): its
// header, the pixels in blue, green, red and alpha from the bottom row up, then the mask for
// what draws without alpha, a bit a pixel set where the pixel is less than half opaque, each
// row padded to 4 bytes.
std::string BitmapOf(const RgbaPicture& picture) {
  const auto width = static_cast<uint32_t>(picture.width);
  const auto height = static_cast<uint32_t>(picture.height);
  const uint32_t maskRowBytes = (width + 31) / 32 * 4;
  std::string bytes;
  PutLittleEndian(bytes, BitmapHeaderBytes, 4);
  PutLittleEndian(bytes, width, 4);
  PutLittleEndian(bytes, 2 * height, 4);
  PutLittleEndian(bytes, 1, 2);  // planes
  PutLittleEndian(bytes, BitsPerPixel, 2);
  PutLittleEndian(bytes, 0, 4);  // uncompressed
  PutLittleEndian(bytes, height * (width * 4 + maskRowBytes), 4);
  bytes.append(16, '\0');  // no resolution, no palette
  for (uint32_t row = height; row-- > 0;) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* rgba = &picture.pixels[(row * width + x) * 4];
      for (const int channel : {2, 1, 0, 3}) bytes.push_back(static_cast<char>(rgba[channel]));
    }
  }
  for (uint32_t row = height; row-- > 0;) {
    std::string mask(maskRowBytes, '\0');
    for (uint32_t x = 0; x < width; ++x) {
      if (picture.pixels[(row * width + x) * 4 + 3] < HalfOpaque) {
        mask[x / 8] = static_cast<char>(mask[x / 8] | 0x80 >> x % 8);
      }
    }
    bytes += mask;
  }
  return bytes;
}

}  // namespace

bool EncodeIco(const std::vector<RgbaPicture>& pictures, std::string& ico, std::string& error) {
  std::vector<std::string> images;
  for (const RgbaPicture& picture : pictures) {
    std::string image;
    if (picture.width < PngSide) {
      image = BitmapOf(picture);
    } else if (!EncodePng(picture, image, error)) {
      return false;
    }
    images.push_back(std::move(image));
  }
  ico.clear();
  PutLittleEndian(ico, 0, 2);
  PutLittleEndian(ico, IconType, 2);
  PutLittleEndian(ico, static_cast<uint32_t>(pictures.size()), 2);
  auto offset = static_cast<uint32_t>(HeaderBytes + EntryBytes * pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    // A side of 256 is written 0.
    PutLittleEndian(ico, static_cast<uint32_t>(pictures[i].width) & 0xff, 1);
    PutLittleEndian(ico, static_cast<uint32_t>(pictures[i].height) & 0xff, 1);
    PutLittleEndian(ico, 0, 2);  // no palette, and a reserved byte
    PutLittleEndian(ico, 1, 2);  // planes
    PutLittleEndian(ico, BitsPerPixel, 2);
    const auto size = static_cast<uint32_t>(images[i].size());
    PutLittleEndian(ico, size, 4);
    PutLittleEndian(ico, offset, 4);
    offset += size;
  }
  for (const std::string& image : images) ico += image;
  return true;
}
