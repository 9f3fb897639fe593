// The exponent field's internals that the tests check one by one: the digit
// routes, the truncated digits by the table and by big integers, and the table's
// entries. The field itself needs none of these entry points.
#pragma once

#include <cstdint>

namespace zandovir {

// The sixteen decimal digits of n < 10^16, leading zeros kept, into out[0..16):
// the route of the E24.15 field (vector instructions where the compiler's target
// has them, otherwise pairs) and the route by pairs of the general field.
void writeSixteenDigits(std::uint64_t n, char* out);
void writeSixteenDigitsByPairs(std::uint64_t n, char* out);

// |x| = 0.D1D2...D18... x 10^decimalExponent, digits = D1..D18 (truncated),
// so 10^17 <= digits < 10^18.
struct TruncatedDigits {
  std::uint64_t digits;
  int decimalExponent;
};

// The first 18 significant digits of |x|'s exact value by the fast table route.
// Precondition: x finite and nonzero.
TruncatedDigits truncatedDigits18(double x);

// The same by plain big-integer arithmetic; the fast route falls back to it when
// the table's error leaves the integer part undecided. Precondition: x finite, nonzero.
TruncatedDigits truncatedDigits18Exact(double x);

// 10^s ~ (high:low) x 2^binaryExponent with high's top bit set, truncated:
// (high:low) x 2^binaryExponent <= 10^s < ((high:low) + 1) x 2^binaryExponent.
struct PowerOfTenApprox {
  std::uint64_t high;
  std::uint64_t low;
  int binaryExponent;
};

// What the E24.15 field takes from its table for a binade of normal doubles
// (1 <= biased exponent <= 2046), p being the first guess of the decimal exponent:
// the top 64 bits of 10^(18 - p) and the shift sh that leaves floor(m x power / 2^sh)
// as the 18 truncated digits (to within one) for significands m below longFrom, and
// as 19 digits from there on; and p - 1.
struct BinadeScaleView {
  std::uint64_t power;
  int shift;
  std::uint64_t longFrom;
  int exponent;
};
BinadeScaleView binadeScale(int biased);

inline constexpr int kPowerOfTenMinScale = -292;
inline constexpr int kPowerOfTenMaxScale = 342;

// Precondition: kPowerOfTenMinScale <= s <= kPowerOfTenMaxScale.
PowerOfTenApprox powerOfTenApprox(int s);

}  // namespace zandovir
