// A text built in a caller's buffer, always terminated and cut at its capacity. It
// allocates nothing, so the failure reports may build their texts with it when the
// run has no memory left.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zandovir {

struct BoundedText {
  char* out;
  std::size_t capacity;  // bytes at out, the terminator included
  std::size_t length = 0;

  // Precondition: capacity >= 1.
  BoundedText(char* buffer, std::size_t size) : out(buffer), capacity(size) { out[0] = '\0'; }

  void add(std::string_view text) {
    for (const char c : text) {
      if (length + 1 >= capacity) break;
      out[length++] = c;
    }
    out[length] = '\0';
  }
  // A whole number in decimal.
  void add(std::uint64_t number) {
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
    add(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
};

}  // namespace zandovir
