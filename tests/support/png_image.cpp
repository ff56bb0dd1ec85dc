/*
 * Moves indexed pictures between PNG files and memory with libpng: ReadPng fills a PngImage row by
 * row through the low-level reader, and WriteIndexedPng hands the whole picture to the simplified
 * interface.
 */
#include "tests/support/png_image.h"

#include <cstdio>

#include "tests/support/file_contents.h"

bool ReadPng(const std::string& path, PngImage& image) {
  std::FILE* file = OpenFile(Utf8Path(path), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error in a later call by jumping back here with a nonzero value, so one
  // place frees the reader and closes the file.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &image.width, &image.height, &image.bitDepth, &image.colorType, nullptr,
               nullptr, nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  image.palette.assign(palette, palette + entries);
  png_get_pHYs(png, info, &image.pixelsPerUnitX, &image.pixelsPerUnitY, &image.unit);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (png_uint_32 y = 0; y < image.height; ++y) {
    png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width, nullptr);
  }
  // Reading on to the end makes a file cut off after its last row fail too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<png_color>& palette) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  std::FILE* file = OpenFile(Utf8Path(path), "wb");
  if (file == nullptr) return false;
  const bool written =
      png_image_write_to_stdio(&image, file, 0, pixels, width, palette.data()) != 0;
  // fclose comes first so that the file is closed whether or not the writing worked; its result
  // covers bytes still buffered.
  return std::fclose(file) == 0 && written;
}
