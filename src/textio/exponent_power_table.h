// The powers of ten the exponent field scales by, as 128-bit significands cut
// below, and what the E24.15 field takes from them per binade. The compiler
// builds both from exact big integers (exponent_power_table.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/exponent_field_detail.h"

namespace zandovir::exponent {

using Uint128 = unsigned __int128;

// A big integer in Limbs 32-bit limbs, least significant first: the table's
// construction and the exact route share it.
template <std::size_t Limbs>
using BigLimbs = std::array<std::uint32_t, Limbs>;

// v = v x factor. Precondition: the product fits the limbs.
template <std::size_t Limbs>
constexpr void multiplySmall(BigLimbs<Limbs>& v, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : v) {
    const std::uint64_t t = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
}

// v = floor(v / divisor); repeated floors compose: floor(floor(a / b) / c) = floor(a / (b c)).
// Precondition: divisor > 0.
template <std::size_t Limbs>
constexpr void divideSmall(BigLimbs<Limbs>& v, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = Limbs; i-- > 0;) {
    const std::uint64_t current = (remainder << 32) | v[i];
    v[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
}

inline constexpr int kTableSize = kPowerOfTenMaxScale - kPowerOfTenMinScale + 1;
inline constexpr int kExactTableMaxScale = 55;  // 5^55 < 2^128 <= 5^56

// The entry for 10^s. Precondition: kPowerOfTenMinScale <= s <= kPowerOfTenMaxScale.
extern const std::array<PowerOfTenApprox, kTableSize> kPowersOfTen;

inline const PowerOfTenApprox& powerOfTen(int s) {
  return kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)];
}

// Everything the E24.15 field needs to know about a binade of normal doubles
// (biased exponent 1..2046): `power`, the top 64 bits of 10^(18 - p) with p the
// first guess of the decimal exponent; the shift sh that leaves 18 digits (19 where
// |x| >= 10^p) of m x power above it, kept as `lift` = 64 - sh, the shift that puts
// them in the high word of (m x 2^lift) x power; and `exponent` = p - 1. Sixteen
// bytes, so that the 2048 entries take 32 KiB, half of what a second power would cost.
struct BinadeScale {
  std::uint64_t power;
  std::uint8_t lift;
  std::int16_t exponent;
};
static_assert(sizeof(BinadeScale) == 16);

// Indexed by the biased exponent; entries 0 and 2047 are unused.
extern const std::array<BinadeScale, 2048> kBinadeScales;

// base^0 .. base^(Count - 1), exact in 64 bits.
template <std::uint64_t Base, std::size_t Count>
constexpr std::array<std::uint64_t, Count> powersOf() {
  std::array<std::uint64_t, Count> powers{};
  std::uint64_t value = 1;
  for (auto& power : powers) {
    power = value;
    value *= Base;
  }
  return powers;
}

inline constexpr std::array<std::uint64_t, 20> kPow10 = powersOf<10, 20>();
inline constexpr std::array<std::uint64_t, 23> kPow5 = powersOf<5, 23>();

// floor(n log10 2) for -1074 <= n <= 1023, the bit positions of doubles: 78913 / 2^18
// is log10 2 to within 1.2e-7, and that error (below 1.3e-4 over this range) moves
// no n past an integer; the tests check every binade's p against exact big integers.
constexpr int floorLog10Pow2(int n) { return (n * 78913) >> 18; }

// floor(s log2 10) for |s| <= 1233: 1741647 / 2^19 is log2 10 to within 3e-8.
constexpr int floorLog2Pow10(int s) { return (s * 1741647) >> 19; }

// 10^(p-1) <= 2^(b-1) <= |x| < 2^b < 2 x 10^p with b the bit length of |x| = m x 2^q.
constexpr int firstDecimalExponent(int q) { return floorLog10Pow2(q + 52) + 1; }

}  // namespace zandovir::exponent
