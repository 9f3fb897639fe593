#include "textio/exponent_power_table.h"

#include <bit>
#include <cassert>

namespace zandovir::exponent {
namespace {

// The table holds 10^s as P x 2^E with 2^127 <= P < 2^128 and
// P x 2^E <= 10^s < (P + 1) x 2^E, i.e. rounded down: both routes to the digits
// count on an entry never being above its power.

constexpr int kTableLimbs = 28;  // 896 bits: holds 5^343 (797 bits) and 2^832
constexpr int kReciprocalBits = 832;  // floor(2^832 / 5^292) still has 154 bits
using TableBig = BigLimbs<kTableLimbs>;

constexpr int bitLength(const TableBig& v) {
  for (int i = kTableLimbs - 1; i >= 0; --i) {
    if (v[static_cast<std::size_t>(i)] != 0) return i * 32 + std::bit_width(v[static_cast<std::size_t>(i)]);
  }
  return 0;
}

constexpr std::uint64_t bitOf(const TableBig& v, int index) {
  if (index < 0) return 0;
  return (v[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u;
}

// The 128 bits from the top bit down: floor(v / 2^(bits - 128)), or v shifted up.
constexpr PowerOfTenApprox top128(const TableBig& v, int bits, int binaryExponent) {
  PowerOfTenApprox entry{0, 0, binaryExponent};
  for (int i = 0; i < 64; ++i) entry.high = (entry.high << 1) | bitOf(v, bits - 1 - i);
  for (int i = 64; i < 128; ++i) entry.low = (entry.low << 1) | bitOf(v, bits - 1 - i);
  return entry;
}

constexpr std::array<PowerOfTenApprox, kTableSize> buildPowerOfTenTable() {
  std::array<PowerOfTenApprox, kTableSize> table{};
  // 10^s = 5^s x 2^s: the top bits of 5^s, cut below.
  TableBig five{};
  five[0] = 1;
  for (int s = 0; s <= kPowerOfTenMaxScale; ++s) {
    const int bits = bitLength(five);
    table[static_cast<std::size_t>(s - kPowerOfTenMinScale)] = top128(five, bits, s + bits - 128);
    multiplySmall(five, 5);
  }
  // 10^-u = 2^-u / 5^u: the top bits of floor(2^K / 5^u), cut below; the floor of a
  // floor is still below the true quotient, so the entry stays rounded down.
  TableBig reciprocal{};
  reciprocal[kReciprocalBits / 32] = std::uint32_t{1} << (kReciprocalBits % 32);
  for (int u = 1; u <= -kPowerOfTenMinScale; ++u) {
    divideSmall(reciprocal, 5);
    const int bits = bitLength(reciprocal);
    table[static_cast<std::size_t>(-u - kPowerOfTenMinScale)] =
        top128(reciprocal, bits, bits - 128 - kReciprocalBits - u);
  }
  return table;
}

}  // namespace

constexpr std::array<PowerOfTenApprox, kTableSize> kPowersOfTen = buildPowerOfTenTable();

namespace {

// Every table entry's E is floor(s log2 10) - 127, which the binade table below
// counts on for its shifts.
constexpr bool binaryExponentsFollowTheFormula() {
  for (int s = kPowerOfTenMinScale; s <= kPowerOfTenMaxScale; ++s) {
    if (kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)].binaryExponent != floorLog2Pow10(s) - 127) {
      return false;
    }
  }
  return true;
}
static_assert(binaryExponentsFollowTheFormula());

constexpr std::array<BinadeScale, 2048> buildBinadeScales() {
  std::array<BinadeScale, 2048> scales{};
  for (int biased = 1; biased <= 2046; ++biased) {
    const int q = biased - 1075;
    const int p = firstDecimalExponent(q);
    const int s = 18 - p;
    BinadeScale& scale = scales[static_cast<std::size_t>(biased)];
    scale.power = kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)].high;
    scale.lift = static_cast<std::uint8_t>(64 - (63 - q - floorLog2Pow10(s)));
    scale.exponent = static_cast<std::int16_t>(p - 1);
  }
  return scales;
}

}  // namespace

constexpr std::array<BinadeScale, 2048> kBinadeScales = buildBinadeScales();

namespace {

// sh is 55..60, so m x 2^lift < 2^53 x 2^9 still fits a 64-bit word.
constexpr bool shiftsStayInTheWord() {
  for (int biased = 1; biased <= 2046; ++biased) {
    const int lift = kBinadeScales[static_cast<std::size_t>(biased)].lift;
    if (lift < 4 || lift > 9) return false;
  }
  return true;
}
static_assert(shiftsStayInTheWord());

}  // namespace
}  // namespace zandovir::exponent

namespace zandovir {

BinadeScaleView binadeScale(int biased) {
  assert(biased >= 1 && biased <= 2046);
  const exponent::BinadeScale& scale = exponent::kBinadeScales[static_cast<std::size_t>(biased)];
  // The least m whose product reaches 10^18 above the shift (2^53 if none does).
  const int shift = 64 - scale.lift;
  const exponent::Uint128 reach = (static_cast<exponent::Uint128>(exponent::kPow10[18]) << shift) + scale.power - 1;
  const exponent::Uint128 from = reach / scale.power;
  const std::uint64_t longFrom = from < (std::uint64_t{1} << 53) ? static_cast<std::uint64_t>(from) : std::uint64_t{1} << 53;
  return {scale.power, shift, longFrom, scale.exponent};
}

PowerOfTenApprox powerOfTenApprox(int s) {
  assert(s >= kPowerOfTenMinScale && s <= kPowerOfTenMaxScale);
  return exponent::powerOfTen(s);
}

}  // namespace zandovir
