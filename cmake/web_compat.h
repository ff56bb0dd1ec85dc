// What Emscripten 3.1.6's C++ library (libc++ 13) lacks of C++20 and the sources use, given as
// the compiler's own builtin: std::bit_cast. Included before every source of the browser edition.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
