#include "desktop/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pc/host/publish.h"
#include "pc/host/publish_streams.h"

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

// `write` keeps its own account of a failure it returns false for.
template <typename Write>
bool Publish(const std::string& path, std::string& error, Write write) {
  HostPublishFailure failure;
  const bool written = HostPublishThroughStream(path, failure, write);
  if (failure.refusal != HostPublishRefusal::None) error = HostPublishReason(failure);
  return written;
}

}  // namespace

bool WritePngFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  return Publish(path, error, [&](FILE* file) { return EncodePng(file, picture, error); });
}

bool WriteRawFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  return Publish(path, error, [&](FILE* file) {
    return std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file) ==
               picture.pixels.size() ||
           (error = std::strerror(errno), false);
  });
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  return Publish(path, error, [&](FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ||
           (error = std::strerror(errno), false);
  });
}
