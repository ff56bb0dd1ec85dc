// Host text, such as the command-line argument or a host library's message: bytes in the
// encoding of the host's locale (LC_CTYPE), which may hold anything, control characters too.
// So that none of them acts on a terminal, or on the PC's text screen, each control character
// is shown in caret notation: the C0 controls ^@ to ^_ (ESC is ^[, a line feed ^J), DEL ^?, and
// the C1 controls (80h-9Fh, and their characters in UTF-8) M-^@ to M-^_.
#pragma once

#include <string>
#include <string_view>

// For a terminal: the bytes as they are, each control character in caret notation. A byte that
// is no character of the locale is kept as it is, unless it falls in 80h-9Fh.
std::string PcHostTextForTerminal(std::string_view bytes);

// For a message on the file descriptor `fd` (standard error): as PcHostTextForTerminal where it
// is a terminal, the bytes unchanged elsewhere.
std::string PcHostTextFor(int fd, std::string_view bytes);

// What becomes of the control characters in code page 437's text: caret notation (for a
// terminal and the text screen), or their bytes as they are (for a pipe or a file).
enum class PcControls { Caret, AsTheyAre };

// The text as the PC has it: each character as its code-page-437 byte, and "?" for a character
// that code page 437 lacks or a byte that is none; control characters as `controls` says.
std::string PcHostTextToCp437(std::string_view bytes, PcControls controls = PcControls::Caret);
