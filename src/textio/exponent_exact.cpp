#include "textio/exponent_exact.h"

namespace zandovir::exponent {
namespace {

// Big enough for m x 5^341 (845 bits) and for m x 2^q below 2^1024.
constexpr std::size_t kExactLimbs = 40;
using ExactBig = BigLimbs<kExactLimbs>;

// v = v x 2^count, bits past the top dropped. Precondition: count >= 0.
void shiftLeft(ExactBig& v, int count) {
  const int limbs = count / 32;
  const int bits = count % 32;
  for (int i = kExactLimbs - 1; i >= 0; --i) {
    const int from = i - limbs;
    std::uint64_t value = 0;
    if (from >= 0) value = std::uint64_t{v[static_cast<std::size_t>(from)]} << bits;
    if (bits != 0 && from - 1 >= 0) value |= v[static_cast<std::size_t>(from - 1)] >> (32 - bits);
    v[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(value);
  }
}

// v = floor(v / 2^count). Precondition: count >= 0.
void shiftRight(ExactBig& v, int count) {
  const int limbs = count / 32;
  const int bits = count % 32;
  for (int i = 0; i < static_cast<int>(kExactLimbs); ++i) {
    const int from = i + limbs;
    std::uint64_t value = 0;
    if (from < static_cast<int>(kExactLimbs)) value = v[static_cast<std::size_t>(from)] >> bits;
    if (bits != 0 && from + 1 < static_cast<int>(kExactLimbs)) {
      value |= std::uint64_t{v[static_cast<std::size_t>(from + 1)]} << (32 - bits);
    }
    v[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(value);
  }
}

// Whether 10^u divides m x 2^q exactly (u > 0).
bool tenPowerDivides(std::uint64_t m, int q, int u) {
  if (u >= static_cast<int>(kPow5.size())) return false;  // 5^23 > 2^53 > m
  return m % kPow5[static_cast<std::size_t>(u)] == 0 && q + std::countr_zero(m) >= u;
}

}  // namespace

std::uint64_t exactScaledFloor(std::uint64_t m, int q, int s) {
  constexpr std::uint32_t kFive13 = 1220703125u;  // 5^13, the largest power of five in 32 bits
  ExactBig v{};
  v[0] = static_cast<std::uint32_t>(m);
  v[1] = static_cast<std::uint32_t>(m >> 32);
  // Multiplications first, then the floors, so that no bit is lost early.
  for (int left = s; left > 0; left -= 13) {
    multiplySmall(v, left >= 13 ? kFive13 : static_cast<std::uint32_t>(kPow5[static_cast<std::size_t>(left)]));
  }
  const int twos = q + s;
  if (twos > 0) shiftLeft(v, twos);
  if (twos < 0) shiftRight(v, -twos);
  for (int left = -s; left > 0; left -= 13) {
    divideSmall(v, left >= 13 ? kFive13 : static_cast<std::uint32_t>(kPow5[static_cast<std::size_t>(left)]));
  }
  return (std::uint64_t{v[1]} << 32) | v[0];
}

std::uint64_t settleWindow(std::uint64_t m, int q, int s, std::uint64_t digits) {
  if (s < 0 && tenPowerDivides(m, q, -s)) return digits + 1;
  if (s < 0 || s > kExactTableMaxScale) return exactScaledFloor(m, q, s);
  return digits;
}

}  // namespace zandovir::exponent

namespace zandovir {

TruncatedDigits truncatedDigits18(double x) {
  return exponent::fastDigits(exponent::decodeFinite(std::bit_cast<std::uint64_t>(x)));
}

TruncatedDigits truncatedDigits18Exact(double x) {
  const exponent::BinaryValue v = exponent::decodeFinite(std::bit_cast<std::uint64_t>(x));
  const int p = exponent::firstDecimalExponent(v.exponent);
  return exponent::finish(exponent::exactScaledFloor(v.significand, v.exponent, 18 - p), p);
}

}  // namespace zandovir
