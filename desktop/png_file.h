// A picture written as a PNG file (8-bit red, green, blue, alpha), whole or not at all, as the
// screen captures are published (pc/host/publish.h).
#pragma once

#include <string>

#include "desktop/picture.h"

// False, with `error` saying why, when the file could not be written; nothing is then left.
bool WritePngFile(const std::string& path, const RgbaPicture& picture, std::string& error);

// The picture's bytes as they are, for the build to embed; whole or not at all as above.
bool WriteRawFile(const std::string& path, const RgbaPicture& picture, std::string& error);

// A text (a scalable picture) as it is; whole or not at all as above.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);
