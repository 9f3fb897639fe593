// The digit text of the exponent fields: sixteen digits at once, the exponent's
// four characters and the texts of infinities and not-a-numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zandovir::exponent {

inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The two digits of n < 100. At run time one two-byte copy; the compiler's tables
// take the bytes one by one.
constexpr void write2(char* out, std::uint32_t n) {
  if (std::is_constant_evaluated()) {
    out[0] = kDigitPairs[2 * n];
    out[1] = kDigitPairs[2 * n + 1];
  } else {
    std::memcpy(out, kDigitPairs.data() + 2 * n, 2);
  }
}

// The four digits of n < 10^4.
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

// The E24.15 field's own route to the sixteen digits a x 10^8 + b, given as their
// two halves. Precondition: a, b < 10^8.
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
constexpr void writeExponent(char* out, int e) {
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

// "1#INF", "1#IND", "1#QNAN" or "1#SNAN" for the bits of a non-finite double, cut
// to the field's width or filled out with dots. Precondition: out has width bytes.
void formatNonFinite(std::uint64_t bits, std::size_t width, char* out);

}  // namespace zandovir::exponent
