// The 18 truncated digits of a double: the 128-bit table route, exact but for a
// window it settles by big integers (exponent_exact.cpp).
#pragma once

#include <bit>
#include <cstdint>

#include "textio/exponent_power_table.h"

namespace zandovir::exponent {

struct BinaryValue {
  std::uint64_t significand;  // 2^52 <= significand < 2^53
  int exponent;
};

// Precondition: bits of a finite nonzero double (sign ignored).
inline BinaryValue decodeFinite(std::uint64_t bits) {
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) {
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, -1074 - shift};
  }
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// floor(m x 2^q x 10^s) by big integers, for a product below 2^64.
std::uint64_t exactScaledFloor(std::uint64_t m, int q, int s);

// The table's error left the integer part undecided (see rawDigits): settle it
// exactly. Out of line, so that the common path keeps its few registers.
[[gnu::noinline, gnu::cold]] std::uint64_t settleWindow(std::uint64_t m, int q, int s, std::uint64_t digits);

// A first guess of p one too low leaves 19 digits; which binades do that is
// irregular, so the correction is a select, not a branch.
inline TruncatedDigits finish(std::uint64_t digits, int p) {
  const bool tooLong = digits >= kPow10[18];
  const std::uint64_t keepShort = std::uint64_t{0} - static_cast<std::uint64_t>(tooLong);
  return {((digits / 10) & keepShort) | (digits & ~keepShort), p + static_cast<int>(tooLong)};
}

// Why the table route is exact
// ----------------------------
// A finite nonzero |x| is m x 2^q with 2^52 <= m < 2^53 (subnormals normalised).
// With p chosen so that 10^(p-1) <= |x| < 2 x 10^p and s = 18 - p, the truncated
// digits are floor(V) with V = m x 2^q x 10^s, 10^17 <= V < 2 x 10^18 (a V of 19
// digits loses its last digit: floor(floor(V) / 10) = floor(V / 10)).
//
// The table holds 10^s as P x 2^E rounded down (2^127 <= P < 2^128,
// P x 2^E <= 10^s < (P + 1) x 2^E). Let sh = -(q + E). Then
//     V x 2^sh = m x 10^s x 2^-E  lies in  [m P, m P + m).
// m P is computed exactly (192 bits), so D = floor(m P / 2^sh) <= floor(V), and
// floor(V) > D needs a multiple of 2^sh inside (m P, m P + m): only possible when
// the fraction bits f = m P mod 2^sh satisfy f + m > 2^sh. Outside that window D
// is exact. Since m P is in [2^179, 2^181) and V in [2^56, 2^61), sh lies in
// [119, 124], so the window means: the sh - 64 fraction bits in the middle word
// all ones and the low word w0 with w0 + m > 2^64; as a share of the fraction
// that is below m / 2^sh < 2^-66.
//
// For 0 <= s <= 55, 5^s has at most 128 bits and P x 2^E = 10^s exactly: no window.
// For s > 55, |x| < 10^-37 and V = m x 5^s x 2^(q+s) is never an integer (it would
// be at least 5^55 > 10^18). For s < 0, V is an integer exactly when 10^-s divides
// m x 2^q, which needs 5^-s | m (so -s <= 22) and enough factors of two; then
// floor(V) = D + 1 inside the window; there, a V that is not an integer is at
// least 5^-22 > 2^-52 away from every integer, so it is never misjudged, and it
// goes the exact route anyway. For s < -22 and s > 55 a search over all binades
// (best approximations of P / 2^sh, in the tests) finds 2^sh - f above 2^57 for
// every m < 2^53 (the least is about 2^57.8): the window needs it at most m < 2^53,
// so no double reaches the window there. The exact big-integer route is kept behind
// the window all the same, so that correctness never rests on it.
//
// floor(|x| x 10^(18 - p)) for the first guess p: 18 digits, or 19 when the
// guess is one too low.
inline std::uint64_t rawDigits(BinaryValue v) {
  const std::uint64_t m = v.significand;
  const int q = v.exponent;
  const int p = firstDecimalExponent(q);
  const int s = 18 - p;
  const PowerOfTenApprox& power = powerOfTen(s);
  // The 181-bit product w2:w1:w0 = m x (high:low), in 64-bit words (the carry
  // spelt out: the compiler keeps it in registers then).
  const Uint128 lowProduct = static_cast<Uint128>(m) * power.low;
  const Uint128 highProduct = static_cast<Uint128>(m) * power.high;
  const std::uint64_t w0 = static_cast<std::uint64_t>(lowProduct);
  const std::uint64_t lowCarry = static_cast<std::uint64_t>(lowProduct >> 64);
  const std::uint64_t w1 = static_cast<std::uint64_t>(highProduct) + lowCarry;
  const std::uint64_t w2 = static_cast<std::uint64_t>(highProduct >> 64) + (w1 < lowCarry ? 1 : 0);
  // sh = -(q + E) is 119..124, so the integer part starts r = sh - 64 bits into w1,
  // and t = 64 - r of its bits come from w2.
  const int r = -(q + power.binaryExponent) - 64;
  const int t = 64 - r;
  const std::uint64_t digits = (w2 << t) | (w1 >> r);
  // The window: the r fraction bits of w1 all ones (those of ~w1 all zeros) and
  // w0 + m past 2^64. It almost never holds, so this branch predicts well whatever
  // the mix of magnitudes.
  if ((~w1 << t) == 0 && w0 > ~m) [[unlikely]] return settleWindow(m, q, s, digits);
  return digits;
}

// The 18 truncated digits and their decimal exponent, by the table route.
inline TruncatedDigits fastDigits(BinaryValue v) { return finish(rawDigits(v), firstDecimalExponent(v.exponent)); }

}  // namespace zandovir::exponent
