// Square pictures as one icon of Windows (.ico), one image for each size, as the resource
// compiler takes it into a program: those smaller than 256 pixels as 32-bit bitmaps with their
// 1-bit mask, which every version of Windows draws, the 256-pixel one as a PNG, as Windows
// stores that size.
#pragma once

#include <string>
#include <vector>

#include "desktop/picture.h"

// The icon's bytes, into `ico`, of `pictures` 1 to 256 pixels square, in their order; false,
// with `error` saying why, when one could not be encoded.
bool EncodeIco(const std::vector<RgbaPicture>& pictures, std::string& ico, std::string& error);
