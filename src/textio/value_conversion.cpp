// The conversions of the value reader: the characters of one value, as the scan
// left them in its work area, made an integer or a real (see value_reader.h for
// the forms they accept).
#include "textio/value_conversion.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zandovir {
namespace {

constexpr FailureCode kOk = FailureCode::none;

// Only the first 25 significant digits of a real take part in its conversion.
constexpr int kSignificantDigits = 25;

// The first 25 digits of the midpoint between the largest double and 2^1024, read as
// 0.d1d2...d25 times 10^309. The midpoint itself goes on with nonzero digits, so a
// 25-digit value is either at most this (finite) or above the midpoint (overflow).
constexpr char kOverflowDigits[] = "1797693134862315807937289";

// --- Integers -------------------------------------------------------------------

// 0..35 for 0-9, a-z, A-Z; -1 for anything else.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Steps over a leading sign at chars[*at]; true when it was a minus.
bool takeSign(const char* chars, int length, int* at) {
  if (*at < length && (chars[*at] == '+' || chars[*at] == '-')) return chars[(*at)++] == '-';
  return false;
}

}  // namespace

FailureCode convertInteger(const char* chars, int length, std::int32_t* out) {
  assert(length >= 0);
  if (length == 11 && std::memcmp(chars, "-2147483648", 11) == 0) {
    *out = INT32_MIN;
    return kOk;
  }
  int i = 0;
  const bool negative = takeSign(chars, length, &i);
  const int digitsStart = i;
  // Saturates far above every limit, so no digit string can wrap it.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  int base = 10;
  bool based = false;
  for (; i < length; ++i) {
    const char c = chars[i];
    if (c == '#') {
      if (based) return FailureCode::basedIntegerSecondSign;
      if (i > digitsStart) {
        if (value < 2 || value > 36) return FailureCode::basedIntegerBadBase;
        base = static_cast<int>(value);
      } else {
        base = 16;
      }
      based = true;
      value = 0;
      continue;
    }
    const int digit = digitValue(c);
    const int limit = based ? base : 10;
    if (digit < 0 || digit >= limit) return FailureCode::integerBadCharacter;
    value = value * static_cast<std::uint64_t>(limit) + static_cast<std::uint64_t>(digit);
    if (value > kSaturated) value = kSaturated;
  }
  // Decimal values are magnitudes; other bases give the bits of the integer, the
  // sign bit included.
  const std::uint64_t largest = (!based || base == 10) ? 2147483647u : 0xFFFFFFFFu;
  if (value > largest) return FailureCode::integerOutOfRange;
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  if (negative) pattern = 0u - pattern;
  *out = static_cast<std::int32_t>(pattern);
  return kOk;
}

// --- Reals ----------------------------------------------------------------------

namespace {

// The significant digits of a mantissa: the value is 0.kept times 10^(keptCount + scale).
struct Mantissa {
  char kept[kSignificantDigits];
  int keptCount = 0;
  int scale = 0;  // the value is kept * 10^scale (before the exponent)
  int digits = 0;  // digits written, leading zeros and dropped ones included
};

// Scans digits and at most one point from chars[*at], up to the first other
// character; keeps the first 25 significant digits. Fails on a second point or
// when there is no digit.
FailureCode scanMantissa(const char* chars, int length, int* at, Mantissa* mantissa) {
  bool afterPoint = false;
  for (; *at < length; ++*at) {
    const char c = chars[*at];
    if (c == '.') {
      if (afterPoint) return FailureCode::realInvalid;
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++mantissa->digits;
    if (mantissa->keptCount == 0 && c == '0') {
      if (afterPoint) --mantissa->scale;
      continue;
    }
    if (mantissa->keptCount < kSignificantDigits) {
      mantissa->kept[mantissa->keptCount++] = c;
      if (afterPoint) --mantissa->scale;
    } else if (!afterPoint) {
      ++mantissa->scale;  // a truncated digit before the point still counts in the magnitude
    }
  }
  return mantissa->digits == 0 ? FailureCode::realInvalid : kOk;
}

// Scans the exponent that starts at chars[*at] (a letter with an optional sign, or a
// sign alone) through the end of the characters; nothing there is exponent 0.
// Exponents saturate far beyond every one that can matter.
FailureCode scanExponent(const char* chars, int length, int* at, long* exponent) {
  constexpr long kExponentLimit = 100000000;
  *exponent = 0;
  int i = *at;
  if (i >= length) return kOk;
  const char c = chars[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    if (i < length && (chars[i] == '+' || chars[i] == '-')) ++i;
  } else if (c == '+' || c == '-') {
    ++i;
  } else {
    return FailureCode::realInvalid;
  }
  const bool negative = chars[i - 1] == '-';
  const int digitsStart = i;
  for (; i < length; ++i) {
    const char d = chars[i];
    if (d < '0' || d > '9') return FailureCode::realInvalid;
    *exponent = *exponent * 10 + (d - '0');
    if (*exponent > kExponentLimit) *exponent = kExponentLimit;
  }
  if (i == digitsStart) return FailureCode::realInvalid;
  if (negative) *exponent = -*exponent;
  *at = i;
  return kOk;
}

// Refuses a value beyond the largest double, judged on the decimal digits alone.
// Precondition: mantissa.keptCount > 0.
FailureCode checkRealRange(const Mantissa& mantissa, long decimalExponent) {
  assert(mantissa.keptCount > 0);
  const long leading = decimalExponent + mantissa.keptCount;  // value = 0.kept x 10^leading
  if (leading > 309) return FailureCode::realOutOfRange;
  if (leading < 309) return kOk;
  char padded[kSignificantDigits];
  std::memset(padded, '0', sizeof padded);
  std::memcpy(padded, mantissa.kept, static_cast<std::size_t>(mantissa.keptCount));
  return std::memcmp(padded, kOverflowDigits, kSignificantDigits) > 0 ? FailureCode::realOutOfRange : kOk;
}

// kept x 10^decimalExponent rounded once to a double; a value that rounds to zero
// gives 0. Precondition: mantissa.keptCount > 0 and the range has been checked.
FailureCode roundToDouble(const Mantissa& mantissa, long decimalExponent, double* magnitude) {
  assert(mantissa.keptCount > 0);
  char text[kSignificantDigits + 24];
  std::memcpy(text, mantissa.kept, static_cast<std::size_t>(mantissa.keptCount));
  char* end = text + mantissa.keptCount;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text - 1, decimalExponent).ptr;
  *end = '\0';
#if defined(__cpp_lib_to_chars)
  *magnitude = roundDecimalByFromChars(text, static_cast<std::size_t>(end - text));
#else
  *magnitude = roundDecimalByStrtod(text);
#endif
  return kOk;
}

}  // namespace

#if defined(__cpp_lib_to_chars)
double roundDecimalByFromChars(const char* text, std::size_t length) {
  // from_chars rounds correctly, raises no floating-point exception, and reports
  // only a result that rounds to zero as out of range.
  double converted = 0.0;
  const std::from_chars_result result = std::from_chars(text, text + length, converted, std::chars_format::scientific);
  return result.ec == std::errc{} ? converted : 0.0;
}
#endif

double roundDecimalByStrtod(const char* text) {
  // The C library's strtod in the "C" locale (the run never leaves it for numbers)
  // rounds correctly, musl's and glibc's alike; it gives 0 for a result that rounds
  // to zero, and the range was judged before, so no overflow reaches it. Its flags
  // (inexact, underflow) are none that trap.
  return std::strtod(text, nullptr);
}

FailureCode convertReal(const char* chars, int length, double* out) {
  assert(length >= 0);
  int at = 0;
  const bool negative = takeSign(chars, length, &at);
  Mantissa mantissa;
  if (const FailureCode failure = scanMantissa(chars, length, &at, &mantissa); failure != kOk) return failure;
  long exponent = 0;
  if (const FailureCode failure = scanExponent(chars, length, &at, &exponent); failure != kOk) return failure;
  double magnitude = 0.0;
  if (mantissa.keptCount > 0) {
    const long decimalExponent = static_cast<long>(mantissa.scale) + exponent;
    if (const FailureCode failure = checkRealRange(mantissa, decimalExponent); failure != kOk) return failure;
    if (const FailureCode failure = roundToDouble(mantissa, decimalExponent, &magnitude); failure != kOk) {
      return failure;
    }
  }
  *out = negative ? -magnitude : magnitude;
  return kOk;
}

}  // namespace zandovir
