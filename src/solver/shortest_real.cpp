/*
 * Writes a finite double as the fewest significant digits that read back to the same value.
 * shortestDigits finds those digits and the decimal exponent of the first one. The two length
 * helpers measure the fixed and the scientific layout of them, and formatShortestReal writes the
 * shorter, the fixed one on a tie, with a leading minus for negatives and for negative zero.
 */
#include "solver/shortest_real.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace zandovir {
namespace {

// The shortest significant digits (no point) and the decimal exponent of their
// first digit: value = d.ddd x 10^exponent. Tries 1 to 17 digits; 17 always read back.
std::size_t shortestDigits(double magnitude, char* digits, int* exponent) {
  char text[40];
  // Precision p gives p + 1 significant digits, and the first text that strtod reads back as the
  // same double is kept; at 17 digits the text is kept without the test. For 0.1, "%.0e" gives
  // "1e-01", which reads back, so the result is one digit "1" with exponent -1.
  for (int precision = 0; precision <= 16; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
    if (precision == 16 || std::strtod(text, nullptr) == magnitude) break;
  }
  std::size_t count = 0;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  *exponent = std::atoi(p + 1);
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

// For 2.5e-07: 2 digits, a point, "e-" and two exponent digits make 7.
std::size_t scientificLength(std::size_t count, int exponent) {
  const int size = exponent < 0 ? -exponent : exponent;
  const std::size_t exponentDigits = size >= 100 ? 3 : 2;
  return count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
}

std::size_t fixedLength(std::size_t count, int exponent) {
  // Fixed 0.00000025 takes 2 + 6 + 2 = 10 characters, so 2.5e-07 goes scientific; 1e+100 (fixed
  // 101, scientific 6) does too.
  if (exponent < 0) return 2 + static_cast<std::size_t>(-exponent - 1) + count;
  const std::size_t before = static_cast<std::size_t>(exponent) + 1;
  return before >= count ? before : count + 1;
}

}  // namespace

std::size_t formatShortestReal(double value, char* out) {
  std::size_t length = 0;
  if (value < 0 || (value == 0 && std::signbit(value))) out[length++] = '-';
  const double magnitude = value < 0 ? -value : value;
  if (magnitude == 0) {
    out[length++] = '0';
    out[length] = '\0';
    return length;
  }
  char digits[24];
  int exponent = 0;
  const std::size_t count = shortestDigits(magnitude, digits, &exponent);
  if (fixedLength(count, exponent) <= scientificLength(count, exponent)) {
    if (exponent < 0) {
      out[length++] = '0';
      out[length++] = '.';
      for (int i = -1; i > exponent; --i) out[length++] = '0';
      for (std::size_t i = 0; i < count; ++i) out[length++] = digits[i];
    } else {
      const std::size_t before = static_cast<std::size_t>(exponent) + 1;
      // For 100: one digit at exponent 2, fixed length 3 against scientific 5, so fixed; with
      // before 3 > count 1, snprintf writes all three digits.
      if (before > count) {
        // A whole number longer than its shortest digits is shown exactly, every digit.
        length += static_cast<std::size_t>(std::snprintf(out + length, 32 - length, "%.0f", magnitude));
        out[length] = '\0';
        return length;
      }
      for (std::size_t i = 0; i < before; ++i) out[length++] = digits[i];
      if (count > before) {
        out[length++] = '.';
        for (std::size_t i = before; i < count; ++i) out[length++] = digits[i];
      }
    }
  } else {
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (std::size_t i = 1; i < count; ++i) out[length++] = digits[i];
    }
    length += static_cast<std::size_t>(std::snprintf(out + length, 8, "e%c%02d", exponent < 0 ? '-' : '+',
                                                     exponent < 0 ? -exponent : exponent));
  }
  out[length] = '\0';
  return length;
}

}  // namespace zandovir
