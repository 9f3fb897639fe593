#include "textio/exponent_digits.h"

#include "textio/exponent_field_detail.h"

namespace zandovir::exponent {

void formatNonFinite(std::uint64_t bits, std::size_t width, char* out) {
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const char* text = "1#INF";
  if (fraction != 0) {
    if (bits == 0xFFF8000000000000u) {
      text = "1#IND";
    } else if ((fraction >> 51) != 0) {
      text = "1#QNAN";
    } else {
      text = "1#SNAN";
    }
  }
  // A field narrower than the text keeps the text's first w characters: like
  // every other field it never takes more than its w columns.
  std::size_t length = std::strlen(text);
  if (length > width) length = width;
  std::memcpy(out, text, length);
  std::memset(out + length, '.', width - length);
}

}  // namespace zandovir::exponent

namespace zandovir {

void writeSixteenDigits(std::uint64_t n, char* out) { exponent::sixteenDigits(n, out); }

void writeSixteenDigitsByPairs(std::uint64_t n, char* out) { exponent::sixteenDigitsByPairs(n, out); }

}  // namespace zandovir
