#include "textio/code_page.h"

#include <cstdint>

namespace zandovir {
namespace {

// Code page 1252 from 0x80 to 0x9F; 0 where it defines no character. From 0xA0 on
// it is Latin-1, the code point itself.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::uint32_t codePoint(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const std::uint16_t mapped = kHighControls[byte - 0x80];
  return mapped != 0 ? mapped : '?';
}

// The UTF-8 bytes of a code point below 0x10000 into bytes; returns their count.
std::size_t encode(std::uint32_t point, char* bytes) {
  if (point < 0x80) {
    bytes[0] = static_cast<char>(point);
    return 1;
  }
  if (point < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (point >> 6));
    bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
    return 2;
  }
  bytes[0] = static_cast<char>(0xE0 | (point >> 12));
  bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
  return 3;
}

}  // namespace

std::size_t cp1252ToUtf8(const char* text, std::size_t length, char* out, std::size_t capacity) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < length; ++i) {
    char bytes[3];
    const std::size_t count = encode(codePoint(static_cast<unsigned char>(text[i])), bytes);
    if (written + count > capacity) break;
    for (std::size_t b = 0; b < count; ++b) out[written++] = bytes[b];
  }
  return written;
}

}  // namespace zandovir
