#include "desktop/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A new file beside `path`, open for writing; null, with `error`, when it cannot be made.
FILE* NewFileBeside(const std::string& path, std::string& temporary, std::string& error) {
  temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    error = std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
      unlink(temporary.c_str());
    }
  }
  return file;
}

// Closes the new file and renames it into place, or removes it when anything failed.
bool Publish(FILE* file, const std::string& temporary, const std::string& path, bool written,
             std::string& error) {
  const bool closed = std::fclose(file) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (error.empty()) error = std::strerror(errno);
  unlink(temporary.c_str());
  return false;
}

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

template <typename Encode>
bool WriteWhole(const std::string& path, std::string& error, Encode encode) {
  std::string temporary;
  FILE* file = NewFileBeside(path, temporary, error);
  if (file == nullptr) return false;
  const bool written = encode(file);
  return Publish(file, temporary, path, written && std::ferror(file) == 0, error);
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
