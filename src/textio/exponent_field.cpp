#include "textio/exponent_field.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "textio/exponent_digits.h"
#include "textio/exponent_exact.h"

namespace zandovir {
namespace {

using namespace exponent;

// --- The general field Ew.d under scale factor k --------------------------------

// The field's layout in 64-bit arithmetic: d and k may be anywhere in int's range.
struct FieldShape {
  long long places;      // d
  long long scale;       // k
  long long digitCount;  // significant digits shown
};

// What a value shows: keptCount digits (those past them are written as 0) and its
// exponent under the scale factor.
struct ShownDigits {
  int keptCount;
  long long exponent;
};

inline TruncatedDigits roundTo17(TruncatedDigits t) {
  std::uint64_t digits = (t.digits + 5) / 10;  // 0-4 drop, 5-9 carry
  int p = t.decimalExponent;
  if (digits == kPow10[17]) {
    digits = kPow10[16];
    ++p;
  }
  return {digits, p};
}

// The digits of a finite nonzero double rounded for the field, as all 16 places with
// leading zeros into padded[0..16), of which the last keptCount count.
// Precondition: bits of a finite nonzero double, shape.digitCount >= 1.
inline ShownDigits roundForField(std::uint64_t bits, const FieldShape& shape, char* padded) {
  const TruncatedDigits t17 = roundTo17(fastDigits(decodeFinite(bits)));
  const int keptCount = shape.digitCount < 16 ? static_cast<int>(shape.digitCount) : 16;
  const std::uint64_t divisor = kPow10[static_cast<std::size_t>(17 - keptCount)];
  // Adding half the divisor carries exactly when the first dropped digit is 5-9;
  // trailing zeros of the 17 digits never change that.
  std::uint64_t digits = (t17.digits + divisor / 2) / divisor;
  long long p = t17.decimalExponent;
  if (digits == kPow10[static_cast<std::size_t>(keptCount)]) {
    digits = kPow10[static_cast<std::size_t>(keptCount - 1)];
    ++p;
  }
  sixteenDigitsByPairs(digits, padded);
  return {keptCount, p - shape.scale};
}

// The text right-aligned in out[0..width), blanks before it.
// kept holds the shown digits. Precondition: textLength <= width, |shown.exponent| <= 999.
inline void writeFieldText(const char* kept, ShownDigits shown, bool negative, const FieldShape& shape,
                           long long textLength, std::size_t width, char* out) {
  char* at = out;
  const std::size_t blanks = width - static_cast<std::size_t>(textLength);
  std::memset(at, ' ', blanks);
  at += blanks;
  if (negative) *at++ = '-';
  auto digitAt = [&](long long i) { return i < shown.keptCount ? kept[i] : '0'; };
  if (shape.scale > 0) {
    for (long long i = 0; i < shape.scale; ++i) *at++ = digitAt(i);
    *at++ = '.';
    for (long long i = shape.scale; i < shape.digitCount; ++i) *at++ = digitAt(i);
  } else {
    *at++ = '.';
    std::memset(at, '0', static_cast<std::size_t>(-shape.scale));
    at += -shape.scale;
    for (long long i = 0; i < shape.digitCount; ++i) *at++ = digitAt(i);
  }
  writeExponent(at, static_cast<int>(shown.exponent));
}

// --- The field "1P,E24.15" -----------------------------------------------------

// The four exponent characters of every e a finite double can have under "1P":
// a copy instead of a branch on the exponent's width.
constexpr int kE24MinExponent = -324;
constexpr int kE24MaxExponent = 308;

constexpr std::array<char, 4 * (kE24MaxExponent - kE24MinExponent + 1)> kE24Exponents = [] {
  std::array<char, 4 * (kE24MaxExponent - kE24MinExponent + 1)> texts{};
  for (int e = kE24MinExponent; e <= kE24MaxExponent; ++e) {
    writeExponent(texts.data() + 4 * (e - kE24MinExponent), e);
  }
  return texts;
}();

// The 24 bytes of "1P,E24.15" for a finite nonzero double: raw holds its 18
// truncated digits (19 when the guess p of the decimal exponent is one too low),
// sign is its sign bit.
//
// d = 15, k = 1: N = 16 significant digits, one before the point; the text is
// 21 characters from column 3, the sign (if any) at column 2.
//
// Both roundings in one division: with a = D + 5,
//   floor((floor(a / 10) + 5) / 10) = floor((a - a mod 10 + 50) / 100) = floor((a + 50) / 100),
// because a + 50 and a - a mod 10 + 50 differ only in the units digit, which
// cannot carry across a multiple of 100. A 19-digit first guess (p one too low)
// folds in the same way: floor((floor(b / 10) + 55) / 100) = floor((b + 550) / 1000).
inline void writeE24_15(std::uint64_t raw, int p, std::uint64_t sign, char* out) {
  const bool tooLong = raw >= kPow10[18];
  const std::uint64_t keepShort = std::uint64_t{0} - static_cast<std::uint64_t>(tooLong);
  std::uint64_t digits = (((raw + 550) / 1000) & keepShort) | (((raw + 55) / 100) & ~keepShort);
  p += static_cast<int>(tooLong);
  // A carry out of the first digit (in either rounding) gives 10^16: the digit 1, p + 1.
  const bool carried = digits == kPow10[16];
  digits -= carried ? kPow10[16] - kPow10[15] : 0;
  p += static_cast<int>(carried);
  // The sixteen digits go to columns 5..20 and the first one moves to column 4,
  // where it stands before the point.
  sixteenDigits(digits, out + 4);
  const char head[4] = {' ', ' ', static_cast<char>(sign != 0 ? '-' : ' '), out[4]};
  std::memcpy(out, head, 4);
  out[4] = '.';
  std::memcpy(out + 20, kE24Exponents.data() + 4 * (p - 1 - kE24MinExponent), 4);
}

// A normal double whose 18 digits (the first 18 of 19) from the 64-bit product end
// in 44, one below the place where the rounding changes: the product may be one
// short there.
[[gnu::noinline]] void formatE24_15NearBoundary(std::uint64_t bits, char* out) {
  const std::uint32_t biased = static_cast<std::uint32_t>(bits >> 52) & 0x7FFu;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = static_cast<int>(biased) - 1075;
  writeE24_15(rawDigits(BinaryValue{m, q}), firstDecimalExponent(q), bits >> 63, out);
}

// Zero, subnormals, infinities and not-a-numbers: kept off the common path.
[[gnu::noinline]] void formatE24_15Rare(std::uint64_t bits, char* out) {
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    formatNonFinite(bits, 24, out);
    return;
  }
  if ((bits << 1) == 0) {
    std::memcpy(out, "   0.000000000000000E+00", 24);
    return;
  }
  const BinaryValue v = decodeFinite(bits);
  writeE24_15(rawDigits(v), firstDecimalExponent(v.exponent), bits >> 63, out);
}

}  // namespace

std::size_t formatExponentField(double x, int w, int d, int k, char* out) {
  assert(w >= 1 && d >= 0);
  const std::size_t width = static_cast<std::size_t>(w);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    formatNonFinite(bits, width, out);
    return width;
  }
  FieldShape shape{d, k, 0};
  shape.digitCount = shape.scale > 0 ? shape.places + 1 : shape.places + shape.scale;
  // A scale factor with no digit left to show (k <= -d) or more digits before the
  // point than the field has (k > d + 1) cannot be written: the field overflows.
  if (shape.digitCount < 1 || shape.scale > shape.places + 1) {
    std::memset(out, '*', width);
    return width;
  }
  const bool isZero = (bits << 1) == 0;
  const bool negative = !isZero && (bits >> 63) != 0;
  char padded[16];
  ShownDigits shown{0, 0};
  if (!isZero) shown = roundForField(bits, shape, padded);
  const char* kept = padded + (16 - shown.keptCount);
  const long long textLength =
      (negative ? 1 : 0) + (shape.scale > 0 ? shape.places + 2 : shape.places + 1) + 4;
  if (shown.exponent < -999 || shown.exponent > 999 || textLength > static_cast<long long>(width)) {
    std::memset(out, '*', width);
    return width;
  }
  writeFieldText(kept, shown, negative, shape, textLength, width, out);
  return width;
}

// The common route: one 64-bit product per field
// -------------------------------------------------
// The top 64 bits P64 of a table entry still round 10^s down:
// P64 x 2^(E+64) <= 10^s < (P64 + 1) x 2^(E+64). With sh = -(q + E + 64), 55..60,
//     V x 2^sh lies in [m P64, m P64 + m),
// so d = floor(m P64 / 2^sh) is floor(V) or floor(V) - 1, as m < 2^53 < 2^sh.
// Where d has 19 digits (|x| >= 10^p, the first guess of p one too low) the field
// keeps floor(d / 10), which is floor(V / 10) or one less, and raises p; since
// floor((floor(V) + 550) / 1000) = floor((floor(V / 10) + 55) / 100), every field
// then rounds 18 digits r, exact or one short, the one way. A d of 10^18 - 1 standing
// for an exact 10^18 stays an 18-digit r and carries out of the first digit below,
// which gives the same field as the 19-digit 10^18: 1.000000000000000 at p + 1.
// floor((r + 55) / 100) changes with one unit more only when r + 55 is a multiple of
// 100; so r is enough unless r + 55 leaves 99 over a multiple of 100: then, for about
// one double in a hundred, the field takes the 128-bit route (exponent_exact.h).
void formatE24_15(double x, char* out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint32_t biased = static_cast<std::uint32_t>(bits >> 52) & 0x7FFu;
  // A biased exponent of 0 (zero, subnormals) or 0x7FF (infinity, not-a-number).
  if (biased - 1u >= 0x7FEu) [[unlikely]] {
    formatE24_15Rare(bits, out);
    return;
  }
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const BinadeScale& scale = kBinadeScales[biased];
  // floor(m P64 / 2^sh) = floor((m x 2^lift) P64 / 2^64): the high word.
  const std::uint64_t lifted = m << scale.lift;  // below 2^62
  const std::uint64_t d = static_cast<std::uint64_t>((static_cast<Uint128>(lifted) * scale.power) >> 64);
  // Left to the compiler as a branch: a select measured slower.
  const bool tooLong = d >= kPow10[18];
  const std::uint64_t r = tooLong ? d / 10 : d;
  const std::uint64_t rounded = r + 55;
  std::uint64_t digits = rounded / 100;
  // Next to a rounding step: the exact way.
  if (rounded - 100 * digits == 99) [[unlikely]] {
    formatE24_15NearBoundary(bits, out);
    return;
  }
  // The first eight of the sixteen digits straight from rounded, beside digits rather
  // than after it: floor(floor(rounded / 100) / 10^8) = floor(rounded / 10^10).
  std::uint64_t upper = rounded / 10000000000u;
  int e = scale.exponent + static_cast<int>(tooLong);
  // r < 10^18, so digits <= 10^16, and 10^16 means a carry out of the first digit:
  // the digit 1 and p + 1. As rounded <= 10^18 + 54, one unit more in r gives the
  // same 10^16, so the carry needs no exact way.
  if (digits == kPow10[16]) [[unlikely]] {
    digits = kPow10[15];
    upper = kPow10[7];
    ++e;
  }
  sixteenDigitsFromHalves(upper, digits - upper * 100000000u, out + 4);
  const char head[4] = {' ', ' ', static_cast<char>((bits >> 63) != 0 ? '-' : ' '), out[4]};
  std::memcpy(out, head, 4);
  out[4] = '.';
  std::memcpy(out + 20, kE24Exponents.data() + 4 * (e - kE24MinExponent), 4);
}

}  // namespace zandovir
