/*
 * Converts code page 437 to UTF-8 through iconv in one call.
 */
#include "tests/support/iconv_text.h"

#include <iconv.h>

std::string IconvCp437ToUtf8(const std::string& cp437) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = cp437;
  // A UTF-8 character takes at most four bytes, so the output always has room.
  std::string out(in.size() * 4, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}
