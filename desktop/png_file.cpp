#include "desktop/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pc/capture/publish.h"

namespace {

bool EncodePng(FILE* file, const RgbaPicture& picture, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    error = "libpng no pudo escribir la imagen";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, &picture.pixels[static_cast<size_t>(y) * picture.width * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Published whole under the name, as the screen captures are, or not at all.
template <typename Encode>
bool WriteWhole(const std::string& path, std::string& error, Encode encode) {
  PcPublishedFile published;
  if (!PcPublishOpen(path, published, error)) return false;
  FILE* file = fdopen(published.fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    close(published.fd);
    PcPublishAbandon(published);
    return false;
  }
  bool written = encode(file) && std::ferror(file) == 0;
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (!written) {
    PcPublishAbandon(published);
    return false;
  }
  return PcPublishCommit(published, error);
}

}  // namespace

bool WritePngFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  return WriteWhole(path, error, [&](FILE* file) { return EncodePng(file, picture, error); });
}

bool WriteRawFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  return WriteWhole(path, error, [&](FILE* file) {
    return std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file) ==
           picture.pixels.size();
  });
}
