// Host text decoded in the host's locale (pc/host/host_locale.h), which the console took at
// start-up.
#include "pc/host/host_text.h"

#include <unistd.h>

#include <cwchar>

#include "pc/cp437.h"
#include "pc/host/host_locale.h"
#include "pc/host/trap_guard.h"

namespace {

constexpr char32_t Delete = 0x7F;
constexpr char32_t FirstC1 = 0x80;
constexpr char32_t EndC1 = 0xA0;

bool IsControl(char32_t c) {
  return c < 0x20 || c == Delete || (c >= FirstC1 && c < EndC1);
}

// ESC is ^[, DEL ^?, CSI (9Bh) M-^[.
void AppendCaret(std::string& text, char32_t control) {
  // For 9Bh, taking off 80h leaves 1Bh, and adding 40h below gives 5Bh, the "[" of M-^[.
  if (control >= FirstC1) {
    text += "M-";
    control -= FirstC1;
  }
  text += '^';
  text += control == Delete ? '?' : static_cast<char>(control + 0x40);
}

// Calls `character(c, bytes)` for each character of the locale and `stray(byte)` for each byte
// that begins none.
template <typename Character, typename Stray>
void Decode(std::string_view bytes, Character character, Stray stray) {
  // Held for the whole loop, so the callbacks run under it too.
  PcTrapGuard guard;
  std::mbstate_t state{};
  while (!bytes.empty()) {
    char32_t c = 0;
    const size_t length = PcHostDecodeCharacter(bytes, state, c);
    if (length == static_cast<size_t>(-1)) {
      stray(static_cast<unsigned char>(bytes.front()));
      // After a failure the state is unspecified, so decoding starts afresh. Only one byte is
      // dropped: in UTF-8, C3h 41h gives a stray C3h and then the letter A.
      state = {};
      bytes.remove_prefix(1);
      continue;
    }
    character(c, bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
}

}  // namespace

std::string PcHostTextForTerminal(std::string_view bytes) {
  std::string text;
  Decode(
      bytes,
      [&text](char32_t c, std::string_view encoded) {
        if (IsControl(c)) {
          AppendCaret(text, c);
        } else {
          text += encoded;
        }
      },
      [&text](unsigned char byte) {
        // A lone 9Bh is no character in UTF-8, yet a terminal may still take it for CSI, so stray
        // bytes are tested as well; E9h passes unchanged.
        if (IsControl(byte)) {
          AppendCaret(text, byte);
        } else {
          text += static_cast<char>(byte);
        }
      });
  return text;
}

std::string PcHostTextFor(int fd, std::string_view bytes) {
  return isatty(fd) != 0 ? PcHostTextForTerminal(bytes) : std::string(bytes);
}

std::string PcHostTextToCp437(std::string_view bytes, PcControls controls) {
  std::string text;
  Decode(
      bytes,
      [&text, controls](char32_t c, std::string_view encoded) {
        if (IsControl(c) && controls == PcControls::AsTheyAre) {
          // The encoded bytes, not the code: in UTF-8 a C1 control stays two bytes long.
          text += encoded;
          return;
        }
        if (IsControl(c)) {
          AppendCaret(text, c);
          return;
        }
        const uint8_t byte = Cp437FromUnicode(c);
        // A result of 0 can stand for "no such character", because NUL is a control and has been
        // dealt with above.
        text += byte != 0 ? static_cast<char>(byte) : '?';
      },
      [&text](unsigned char) { text += '?'; });
  return text;
}
