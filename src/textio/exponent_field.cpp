#include "textio/exponent_field.h"

#include <cassert>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zandovir {
namespace {

// Why the fast route is exact
// ---------------------------
// A finite nonzero |x| is m x 2^q with 2^52 <= m < 2^53 (subnormals normalised).
// With p chosen so that 10^(p-1) <= |x| < 2 x 10^p and s = 18 - p, the truncated
// digits are floor(V) with V = m x 2^q x 10^s, 10^17 <= V < 2 x 10^18 (a V of 19
// digits loses its last digit: floor(floor(V) / 10) = floor(V / 10)).
//
// The table holds 10^s as P x 2^E with 2^127 <= P < 2^128 and
// P x 2^E <= 10^s < (P + 1) x 2^E, i.e. rounded down. Let sh = -(q + E). Then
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

using Uint128 = unsigned __int128;

constexpr int kTableSize = kPowerOfTenMaxScale - kPowerOfTenMinScale + 1;
constexpr int kExactTableMaxScale = 55;  // 5^55 < 2^128 <= 5^56

// --- The table, built by the compiler from exact big integers -----------------

constexpr int kTableLimbs = 28;  // 896 bits: holds 5^343 (797 bits) and 2^832
constexpr int kReciprocalBits = 832;  // floor(2^832 / 5^292) still has 154 bits
using TableBig = std::array<std::uint32_t, kTableLimbs>;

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

constexpr void multiplySmall(TableBig& v, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : v) {
    const std::uint64_t t = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
}

// v = floor(v / divisor); repeated floors compose: floor(floor(a / b) / c) = floor(a / (b c)).
constexpr void divideSmall(TableBig& v, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = kTableLimbs - 1; i >= 0; --i) {
    const std::uint64_t current = (remainder << 32) | v[static_cast<std::size_t>(i)];
    v[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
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

constexpr std::array<PowerOfTenApprox, kTableSize> kPowersOfTen = buildPowerOfTenTable();

constexpr std::array<std::uint64_t, 20> kPow10 = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t value = 1;
  for (auto& power : powers) {
    power = value;
    value *= 10;
  }
  return powers;
}();

constexpr std::array<std::uint64_t, 23> kPow5 = [] {
  std::array<std::uint64_t, 23> powers{};
  std::uint64_t value = 1;
  for (auto& power : powers) {
    power = value;
    value *= 5;
  }
  return powers;
}();

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// floor(n log10 2) for -1074 <= n <= 1023, the bit positions of doubles: 78913 / 2^18
// is log10 2 to within 1.2e-7, and that error (below 1.3e-4 over this range) moves
// no n past an integer; the tests check every binade's p against exact big integers.
constexpr int floorLog10Pow2(int n) { return (n * 78913) >> 18; }

// floor(s log2 10) for |s| <= 1233: 1741647 / 2^19 is log2 10 to within 3e-8.
constexpr int floorLog2Pow10(int s) { return (s * 1741647) >> 19; }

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

constexpr std::array<BinadeScale, 2048> kBinadeScales = [] {
  std::array<BinadeScale, 2048> scales{};
  for (int biased = 1; biased <= 2046; ++biased) {
    const int q = biased - 1075;
    const int p = floorLog10Pow2(q + 52) + 1;
    const int s = 18 - p;
    BinadeScale& scale = scales[static_cast<std::size_t>(biased)];
    scale.power = kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)].high;
    scale.lift = static_cast<std::uint8_t>(64 - (63 - q - floorLog2Pow10(s)));
    scale.exponent = static_cast<std::int16_t>(p - 1);
  }
  return scales;
}();

// sh is 55..60, so m x 2^lift < 2^53 x 2^9 still fits a 64-bit word.
constexpr bool shiftsStayInTheWord() {
  for (int biased = 1; biased <= 2046; ++biased) {
    const int lift = kBinadeScales[static_cast<std::size_t>(biased)].lift;
    if (lift < 4 || lift > 9) return false;
  }
  return true;
}
static_assert(shiftsStayInTheWord());

// --- The exact route ---------------------------------------------------------

// Big enough for m x 5^341 (845 bits) and for m x 2^q below 2^1024.
constexpr int kExactLimbs = 40;

struct ExactBig {
  std::uint32_t limb[kExactLimbs];
};

void exactMultiply(ExactBig& v, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : v.limb) {
    const std::uint64_t t = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
}

void exactDivide(ExactBig& v, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = kExactLimbs - 1; i >= 0; --i) {
    const std::uint64_t current = (remainder << 32) | v.limb[i];
    v.limb[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
}

void exactShiftLeft(ExactBig& v, int count) {
  const int limbs = count / 32;
  const int bits = count % 32;
  for (int i = kExactLimbs - 1; i >= 0; --i) {
    const int from = i - limbs;
    std::uint64_t value = 0;
    if (from >= 0) value = std::uint64_t{v.limb[from]} << bits;
    if (bits != 0 && from - 1 >= 0) value |= v.limb[from - 1] >> (32 - bits);
    v.limb[i] = static_cast<std::uint32_t>(value);
  }
}

void exactShiftRight(ExactBig& v, int count) {
  const int limbs = count / 32;
  const int bits = count % 32;
  for (int i = 0; i < kExactLimbs; ++i) {
    const int from = i + limbs;
    std::uint64_t value = 0;
    if (from < kExactLimbs) value = v.limb[from] >> bits;
    if (bits != 0 && from + 1 < kExactLimbs) value |= std::uint64_t{v.limb[from + 1]} << (32 - bits);
    v.limb[i] = static_cast<std::uint32_t>(value);
  }
}

// floor(m x 2^q x 10^s), for a product below 2^64.
std::uint64_t exactScaledFloor(std::uint64_t m, int q, int s) {
  constexpr std::uint32_t kFive13 = 1220703125u;  // 5^13, the largest power of five in 32 bits
  ExactBig v{};
  v.limb[0] = static_cast<std::uint32_t>(m);
  v.limb[1] = static_cast<std::uint32_t>(m >> 32);
  // Multiplications first, then the floors, so that no bit is lost early.
  for (int left = s; left > 0; left -= 13) {
    exactMultiply(v, left >= 13 ? kFive13 : static_cast<std::uint32_t>(kPow5[static_cast<std::size_t>(left)]));
  }
  const int twos = q + s;
  if (twos > 0) exactShiftLeft(v, twos);
  if (twos < 0) exactShiftRight(v, -twos);
  for (int left = -s; left > 0; left -= 13) {
    exactDivide(v, left >= 13 ? kFive13 : static_cast<std::uint32_t>(kPow5[static_cast<std::size_t>(left)]));
  }
  return (std::uint64_t{v.limb[1]} << 32) | v.limb[0];
}

// --- Digits ------------------------------------------------------------------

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


// 10^(p-1) <= 2^(b-1) <= |x| < 2^b < 2 x 10^p with b the bit length of |x|.
inline int firstDecimalExponent(int q) { return floorLog10Pow2(q + 52) + 1; }

// Whether 10^u divides m x 2^q exactly (u > 0).
inline bool tenPowerDivides(std::uint64_t m, int q, int u) {
  if (u >= static_cast<int>(kPow5.size())) return false;  // 5^23 > 2^53 > m
  return m % kPow5[static_cast<std::size_t>(u)] == 0 && q + std::countr_zero(m) >= u;
}

// A first guess of p one too low leaves 19 digits; which binades do that is
// irregular, so the correction is a select, not a branch.
inline TruncatedDigits finish(std::uint64_t digits, int p) {
  const bool tooLong = digits >= kPow10[18];
  const std::uint64_t keepShort = std::uint64_t{0} - static_cast<std::uint64_t>(tooLong);
  return {((digits / 10) & keepShort) | (digits & ~keepShort), p + static_cast<int>(tooLong)};
}

// The table's error left the integer part undecided (see above): settle it exactly.
// Out of line, so that the common path keeps its few registers.
[[gnu::noinline, gnu::cold]] std::uint64_t settleWindow(std::uint64_t m, int q, int s, std::uint64_t digits) {
  if (s < 0 && tenPowerDivides(m, q, -s)) return digits + 1;
  if (s < 0 || s > kExactTableMaxScale) return exactScaledFloor(m, q, s);
  return digits;
}

// floor(|x| x 10^(18 - p)) for the first guess p: 18 digits, or 19 when the
// guess is one too low.
inline std::uint64_t rawDigits(BinaryValue v) {
  const std::uint64_t m = v.significand;
  const int q = v.exponent;
  const int p = firstDecimalExponent(q);
  const int s = 18 - p;
  const PowerOfTenApprox& power = kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)];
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

inline TruncatedDigits fastDigits(BinaryValue v) { return finish(rawDigits(v), firstDecimalExponent(v.exponent)); }

inline TruncatedDigits roundTo17(TruncatedDigits t) {
  std::uint64_t digits = (t.digits + 5) / 10;  // 0-4 drop, 5-9 carry
  int p = t.decimalExponent;
  if (digits == kPow10[17]) {
    digits = kPow10[16];
    ++p;
  }
  return {digits, p};
}

inline void write2(char* out, std::uint32_t n) { std::memcpy(out, kDigitPairs.data() + 2 * n, 2); }

inline void write4(char* out, std::uint32_t n) {
  write2(out, n / 100);
  write2(out + 2, n % 100);
}

// Sixteen digits of n < 10^16 (leading zeros kept) by pairs: eight entries of the
// two-digit table.
inline void sixteenDigitsByPairs(std::uint64_t n, char* out) {
  const std::uint32_t upper = static_cast<std::uint32_t>(n / 100000000u);
  const std::uint32_t lower = static_cast<std::uint32_t>(n % 100000000u);
  write4(out, upper / 10000);
  write4(out + 4, upper % 10000);
  write4(out + 8, lower / 10000);
  write4(out + 12, lower % 10000);
}

#if defined(__SSE2__)
// The same sixteen digits at once, in the sixteen bytes of an SSE2 register (every
// x86-64 processor has SSE2, so the compiler's baseline target does). With
// n = a x 10^8 + b, a and b take the two 64-bit lanes; each splits into two
// four-digit numbers (32-bit elements), each of those into two pairs (16-bit
// words), and each pair into its tens and units (bytes).
//
// The divisions are multiplications by reciprocals rounded up, exact over the
// ranges here because each one's excess stays below one step of the quotient:
//   floor(v x 3518437209 / 2^45) = floor(v / 10^4) for v < 2^45 / 1168 (v < 10^8 here),
//   floor(v x 5243 / 2^19)       = floor(v / 100)  for v < 2^19 / 12   (v < 10^4),
//   floor(v x 6554 / 2^16)       = floor(v / 10)   for v < 2^16 / 4    (v < 100).
// Precondition: a, b < 10^8 (the first and the last eight digits).
inline __m128i sixteenDigitsVector(std::uint64_t a, std::uint64_t b) {
  const __m128i halves = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(a)),
                                            _mm_cvtsi64_si128(static_cast<long long>(b)));
  const __m128i upper4 = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi64x(3518437209)), 45);
  const __m128i lower4 = _mm_sub_epi32(halves, _mm_mul_epu32(upper4, _mm_set1_epi64x(10000)));
  const __m128i fours = _mm_or_si128(upper4, _mm_slli_epi64(lower4, 32));  // 32-bit elements below 10^4
  const __m128i upper2 = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi32(5243)), 3);
  const __m128i lower2 = _mm_sub_epi16(fours, _mm_mullo_epi16(upper2, _mm_set1_epi32(100)));
  const __m128i twos = _mm_or_si128(upper2, _mm_slli_epi32(lower2, 16));  // 16-bit words below 100
  const __m128i tens = _mm_mulhi_epu16(twos, _mm_set1_epi16(6554));
  const __m128i units = _mm_sub_epi16(twos, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  return _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(units, 8)), _mm_set1_epi8('0'));
}
#endif

// The field's own route to the sixteen digits a x 10^8 + b, given as their two
// halves. Precondition: a, b < 10^8.
inline void sixteenDigitsFromHalves(std::uint64_t a, std::uint64_t b, char* out) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sixteenDigitsVector(a, b));
#else
  sixteenDigitsByPairs(a * 100000000u + b, out);
#endif
}

// The same for n < 10^16.
inline void sixteenDigits(std::uint64_t n, char* out) {
  const std::uint64_t a = n / 100000000u;
  sixteenDigitsFromHalves(a, n - a * 100000000u, out);
}

// "E+dd" / "E-dd" for |e| <= 99, "+ddd" / "-ddd" up to 999. Precondition: |e| <= 999.
inline void writeExponent(char* out, int e) {
  const char sign = e < 0 ? '-' : '+';
  const std::uint32_t magnitude = static_cast<std::uint32_t>(e < 0 ? -e : e);
  if (magnitude <= 99) {
    out[0] = 'E';
    out[1] = sign;
    write2(out + 2, magnitude);
  } else {
    out[0] = sign;
    out[1] = static_cast<char>('0' + magnitude / 100);
    write2(out + 2, magnitude % 100);
  }
}

// The four exponent characters of every e a finite double can have under "1P":
// a copy instead of a branch on the exponent's width.
constexpr int kE24MinExponent = -324;
constexpr int kE24MaxExponent = 308;

constexpr std::array<char, 4 * (kE24MaxExponent - kE24MinExponent + 1)> kE24Exponents = [] {
  std::array<char, 4 * (kE24MaxExponent - kE24MinExponent + 1)> texts{};
  for (int e = kE24MinExponent; e <= kE24MaxExponent; ++e) {
    char* out = texts.data() + 4 * (e - kE24MinExponent);
    const char sign = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    if (magnitude <= 99) {
      out[0] = 'E';
      out[1] = sign;
    } else {
      out[0] = sign;
      out[1] = static_cast<char>('0' + magnitude / 100);
    }
    out[2] = static_cast<char>('0' + magnitude / 10 % 10);
    out[3] = static_cast<char>('0' + magnitude % 10);
  }
  return texts;
}();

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

BinadeScaleView binadeScale(int biased) {
  assert(biased >= 1 && biased <= 2046);
  const BinadeScale& scale = kBinadeScales[static_cast<std::size_t>(biased)];
  // The least m whose product reaches 10^18 above the shift (2^53 if none does).
  const int shift = 64 - scale.lift;
  const Uint128 reach = (static_cast<Uint128>(kPow10[18]) << shift) + scale.power - 1;
  const Uint128 from = reach / scale.power;
  const std::uint64_t longFrom = from < (std::uint64_t{1} << 53) ? static_cast<std::uint64_t>(from) : std::uint64_t{1} << 53;
  return {scale.power, shift, longFrom, scale.exponent};
}

PowerOfTenApprox powerOfTenApprox(int s) {
  assert(s >= kPowerOfTenMinScale && s <= kPowerOfTenMaxScale);
  return kPowersOfTen[static_cast<std::size_t>(s - kPowerOfTenMinScale)]; }

TruncatedDigits truncatedDigits18(double x) {
  return fastDigits(decodeFinite(std::bit_cast<std::uint64_t>(x)));
}

TruncatedDigits truncatedDigits18Exact(double x) {
  const BinaryValue v = decodeFinite(std::bit_cast<std::uint64_t>(x));
  const int p = firstDecimalExponent(v.exponent);
  return finish(exactScaledFloor(v.significand, v.exponent, 18 - p), p);
}

std::size_t formatExponentField(double x, int w, int d, int k, char* out) {
  assert(w >= 1 && d >= 0);
  const std::size_t width = static_cast<std::size_t>(w);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    formatNonFinite(bits, width, out);
    return width;
  }
  // 64-bit arithmetic throughout: d and k may be anywhere in int's range.
  const long long places = d;
  const long long scale = k;
  const long long digitCount = scale > 0 ? places + 1 : places + scale;
  // A scale factor with no digit left to show (k <= -d) or more digits before the
  // point than the field has (k > d + 1) cannot be written: the field overflows.
  if (digitCount < 1 || scale > places + 1) {
    std::memset(out, '*', width);
    return width;
  }
  const bool isZero = (bits << 1) == 0;
  const bool negative = !isZero && (bits >> 63) != 0;
  char padded[16];
  const char* kept = padded;
  int keptCount = 0;  // digits beyond these are written as 0
  long long exponent = 0;
  if (!isZero) {
    const TruncatedDigits t17 = roundTo17(fastDigits(decodeFinite(bits)));
    keptCount = digitCount < 16 ? static_cast<int>(digitCount) : 16;
    const std::uint64_t divisor = kPow10[static_cast<std::size_t>(17 - keptCount)];
    // Adding half the divisor carries exactly when the first dropped digit is 5-9;
    // trailing zeros of the 17 digits never change that.
    std::uint64_t digits = (t17.digits + divisor / 2) / divisor;
    long long p = t17.decimalExponent;
    if (digits == kPow10[static_cast<std::size_t>(keptCount)]) {
      digits = kPow10[static_cast<std::size_t>(keptCount - 1)];
      ++p;
    }
    // All 16 places of the number with leading zeros, of which the last keptCount count.
    sixteenDigitsByPairs(digits, padded);
    kept = padded + (16 - keptCount);
    exponent = p - scale;
  }
  const long long textLength = (negative ? 1 : 0) + (scale > 0 ? places + 2 : places + 1) + 4;
  if (exponent < -999 || exponent > 999 || textLength > static_cast<long long>(width)) {
    std::memset(out, '*', width);
    return width;
  }
  char* at = out;
  const std::size_t blanks = width - static_cast<std::size_t>(textLength);
  std::memset(at, ' ', blanks);
  at += blanks;
  if (negative) *at++ = '-';
  auto digitAt = [&](long long i) { return i < keptCount ? kept[i] : '0'; };
  if (scale > 0) {
    for (long long i = 0; i < scale; ++i) *at++ = digitAt(i);
    *at++ = '.';
    for (long long i = scale; i < digitCount; ++i) *at++ = digitAt(i);
  } else {
    *at++ = '.';
    std::memset(at, '0', static_cast<std::size_t>(-scale));
    at += -scale;
    for (long long i = 0; i < digitCount; ++i) *at++ = digitAt(i);
  }
  writeExponent(at, static_cast<int>(exponent));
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
// one double in a hundred, the field takes the 128-bit route above.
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

void writeSixteenDigits(std::uint64_t n, char* out) { sixteenDigits(n, out); }

void writeSixteenDigitsByPairs(std::uint64_t n, char* out) { sixteenDigitsByPairs(n, out); }

}  // namespace zandovir
