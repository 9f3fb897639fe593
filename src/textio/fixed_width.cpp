/*
 * Writes a 32-bit integer as decimal text, measures a text without its trailing blanks, and stores
 * a text into a fixed-width field, cutting it or padding it with blanks.
 */
#include "textio/fixed_width.h"

#include <cstring>

namespace zandovir {

std::size_t integerText(std::int32_t value, char* out) {
  // Digits come out least significant first, so they gather here and are copied to out in reverse.
  char digits[12];
  std::size_t count = 0;
  // Work on the magnitude as unsigned so that the most negative value has one too.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // A do-while so that zero still yields the one digit "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

std::size_t trimmedLength(const char* text, std::size_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

void assignField(char* field, std::size_t width, const char* text, std::size_t length) {
  const std::size_t copied = length < width ? length : width;
  // memmove, so text may overlap the field it is stored into.
  std::memmove(field, text, copied);
  std::memset(field + copied, ' ', width - copied);
}

}  // namespace zandovir
