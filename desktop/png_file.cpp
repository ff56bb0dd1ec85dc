/*
 * Encodes a picture as a PNG in memory through libpng and publishes bytes to a path through one
 * shared helper. WritePngFile encodes before it publishes, so a picture libpng rejects never
 * reaches the path. The raw and byte writers skip the encoder and hand their bytes straight to the
 * stream.
 */
#include "desktop/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pc/host/publish.h"
#include "pc/host/publish_streams.h"

namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The bytes are already where they go: in memory.
void FlushNothing(png_structp /*png*/) {}

// `write` keeps its own account of a failure it returns false for.
template <typename Write>
bool Publish(const std::string& path, std::string& error, Write write) {
  HostPublishFailure failure;
  const bool written = HostPublishThroughStream(path, failure, write);
  // Set only on a refusal, so that the errno text `write` left in `error` is not overwritten.
  if (failure.refusal != HostPublishRefusal::None) error = HostPublishReason(failure);
  return written;
}

}  // namespace

bool EncodePng(const RgbaPicture& picture, std::string& png, std::string& error) {
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  // libpng reports an error by jumping back here, so a failure in any later call lands in this
  // branch. The null test comes first because png_jmpbuf needs a writer.
  if (info == nullptr || setjmp(png_jmpbuf(writer)) != 0) {
    png_destroy_write_struct(&writer, &info);
    error = "libpng no pudo escribir la imagen";
    return false;
  }
  png.clear();
  png_set_write_fn(writer, &png, AppendToBytes, FlushNothing);
  png_set_IHDR(writer, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  for (int y = 0; y < picture.height; ++y) {
    // The cast widens the product to size_t; at width 256, row 2 starts at byte 2048.
    png_write_row(writer, &picture.pixels[static_cast<size_t>(y) * picture.width * 4]);
  }
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

bool WritePngFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  std::string png;
  return EncodePng(picture, png, error) && WriteBytesFile(path, png, error);
}

bool WriteRawFile(const std::string& path, const RgbaPicture& picture, std::string& error) {
  return Publish(path, error, [&](FILE* file) {
    // A short write takes the comma expression, which stores errno's text and then yields false.
    return std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file) ==
               picture.pixels.size() ||
           (error = std::strerror(errno), false);
  });
}

bool WriteBytesFile(const std::string& path, const std::string& bytes, std::string& error) {
  return Publish(path, error, [&](FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ||
           (error = std::strerror(errno), false);
  });
}
