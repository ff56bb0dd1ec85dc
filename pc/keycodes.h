// Extended codes of the PC keyboard that more than one key source needs.
#pragma once

#include <cstdint>

// Alt+letter has no character code; its extended code is the letter key's scan code.
inline uint8_t AltLetterCode(char letter) {
  constexpr uint8_t LetterScanCode[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return LetterScanCode[(letter | 0x20) - 'a'];
}
