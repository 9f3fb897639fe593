// What emscripten's libc++ (Debian's emscripten 3.1.6) lacks of C++20 and this
// program uses, given to every file of the web build (-include). The compiler has
// the builtin; only the library's name for it is missing.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
