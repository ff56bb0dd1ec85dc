// A picture written as a PNG file (8-bit red, green, blue, alpha), whole or not at all, as the
// screen captures are published (pc/host/publish.h).
#pragma once

#include <string>

#include "desktop/picture.h"

// The picture as a PNG's bytes, into `png`; false, with `error` saying why, when libpng could
// not encode it.
bool EncodePng(const RgbaPicture& picture, std::string& png, std::string& error);

// False, with `error` saying why, when the file could not be written; nothing is then left.
bool WritePngFile(const std::string& path, const RgbaPicture& picture, std::string& error);

// The picture's bytes as they are, for the build to embed; whole or not at all as above.
bool WriteRawFile(const std::string& path, const RgbaPicture& picture, std::string& error);

// Bytes made already (a scalable picture, an icon) as they are; whole or not at all as above.
bool WriteBytesFile(const std::string& path, const std::string& bytes, std::string& error);
