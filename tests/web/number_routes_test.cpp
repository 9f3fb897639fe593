// The web build's number routes against the native ones, run natively: the reader's
// rounding by strtod against from_chars, and the cause line's shortest text of a
// double against to_chars. Both on the reader's fuzz corpus and on seeded random values.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solver/shortest_real.h"
#include "support/test_seed.h"
#include "textio/value_conversion.h"

namespace zandovir {
namespace {

namespace fs = std::filesystem;

// The text the reader rounds: up to 25 significant digits, 'e', the exponent of the
// last digit. Empty for a token with no nonzero digit or beyond the largest double.
std::string roundingText(const std::string& token) {
  // Collects up to 25 significant digits; scale is the power of ten of the last kept digit. For
  // example, "0.0123" gives digits "123" with scale -4, so 123e-4.
  std::string digits;
  long scale = 0;
  bool afterPoint = false;
  std::size_t at = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    // Leading zeros keep nothing: after the point each one moves scale down, and before it they
    // count for nothing.
    if (digits.empty() && c == '0') {
      if (afterPoint) --scale;
      continue;
    }
    // Past 25 digits, each dropped digit before the point raises scale by one, while a dropped
    // digit after the point changes nothing. So 27 integer digits give 25 digits and scale 2.
    if (digits.size() < 25) {
      digits += c;
      if (afterPoint) --scale;
    } else if (!afterPoint) {
      ++scale;
    }
  }
  long exponent = 0;
  // The exponent may follow e, E, d or D; strtol reads it, and one beyond ±100000 gives an empty
  // text.
  if (at < token.size() && std::strchr("eEdD", token[at]) != nullptr) {
    exponent = std::strtol(token.c_str() + at + 1, nullptr, 10);
    if (exponent > 100000 || exponent < -100000) return "";
  }
  // The sum is the decimal exponent just past the leading digit. Over 308 the token is skipped, so
  // "1e308" (1 + 308 = 309) is skipped too.
  if (digits.empty() || scale + exponent + static_cast<long>(digits.size()) > 308) return "";
  digits += 'e';
  digits += std::to_string(scale + exponent);
  return digits;
}

// Compares the two roundings by their bit patterns, so 0.0 and -0.0 count as different; the first
// mismatch ends the test with the text and where it came from.
void expectSameRounding(const std::string& text, const std::string& where) {
  const double byFromChars = roundDecimalByFromChars(text.data(), text.size());
  const double byStrtod = roundDecimalByStrtod(text.c_str());
  ASSERT_EQ(std::bit_cast<std::uint64_t>(byFromChars), std::bit_cast<std::uint64_t>(byStrtod))
      << text << " (" << where << ")";
}

TEST(NumberRoutes, StrtodRoundsAsFromCharsOnTheReadersCorpus) {
  const fs::path corpus = fs::path(ZANDOVIR_SOURCE_DIR) / "fuzz/corpus/reader";
  std::size_t compared = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string content = bytes.str();
    // Turns the reader's separators, quotes and parentheses into spaces, so each number becomes
    // its own word.
    for (char& c : content) c = (c == ',' || c == '/' || c == '*' || c == '\'' || c == '(' || c == ')') ? ' ' : c;
    std::istringstream words(content);
    for (std::string word; words >> word;) {
      const std::string text = roundingText(word);
      if (text.empty()) continue;
      expectSameRounding(text, entry.path().filename().string());
      ++compared;
    }
  }
  EXPECT_GT(compared, 50u) << "the corpus holds the reader's reals";
}

TEST(NumberRoutes, StrtodRoundsAsFromCharsOnRandomDecimals) {
  // The seed note goes with each failure so the run can be repeated.
  const std::uint64_t seed = test::testSeed(0x5eed0024u);
  std::mt19937_64 random(seed);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (i % 2 == 0) {
      // Any digits at any exponent, subnormals and the rounding to zero included.
      const int count = 1 + static_cast<int>(random() % 25);
      text += static_cast<char>('1' + random() % 9);
      for (int d = 1; d < count; ++d) text += static_cast<char>('0' + random() % 10);
      const long exponent = static_cast<long>(random() % 660) - 350 - count;
      if (exponent + count > 308) continue;
      text += 'e';
      text += std::to_string(exponent);
    } else {
      // Right beside a halfway point between two doubles: 17 digits of a double, then 5.
      const double value = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull);
      if (value == 0.0 || !std::isnormal(value)) continue;
      char digits[40];
      std::snprintf(digits, sizeof digits, "%.16e", value);
      const int exponent = std::atoi(std::strchr(digits, 'e') + 1);
      if (exponent >= 308) continue;
      char halfway[48];
      // Writes the 17 digits of "%.16e" without the point, then a 5, with the exponent lowered by
      // 17. For example, 1.2345678901234567e+05 becomes 123456789012345675e-12, the halfway point
      // past the 17th digit.
      std::snprintf(halfway, sizeof halfway, "%c%.16s5e%d", digits[0], digits + 2, exponent - 17);
      text = halfway;
    }
    expectSameRounding(text, test::seedNote(seed));
  }
}

void expectSameText(double value, const std::string& where) {
  char expected[40];
  // to_chars with no format gives the shortest text that reads back as the same double;
  // formatShortestReal must write exactly that.
  const std::to_chars_result r = std::to_chars(expected, expected + sizeof expected, value);
  char got[40];
  const std::size_t length = formatShortestReal(value, got);
  ASSERT_EQ(std::string(got, length), std::string(expected, r.ptr)) << where;
}

TEST(NumberRoutes, ShortestTextAsToChars) {
  // Covers zeros of both signs, the smallest subnormal, and values around where plain and exponent
  // notation change over.
  for (const double value : {0.0, -0.0, 1.0, 0.001, 1e-5, 123456.0, 1e15, 1e16, 1e21, 1e22, 1e23, 1e308, 5e-324,
                             0.1, 2.5, -1.5, 1e-300, 1.2e-5, 2.1e11, 45.0, 1e100, 9.999999999999999e22}) {
    expectSameText(value, "fixed values");
  }
  const std::uint64_t seed = test::testSeed(0x5eed0025u);
  std::mt19937_64 random(seed);
  for (int i = 0; i < 100000; ++i) {
    // Even steps draw any bit pattern with the exponent never all ones, keeping the sign. Odd
    // steps draw a whole number in ±1000000 divided by a power of ten from 10^0 to 10^11.
    const double value = i % 2 == 0 ? std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFFull)
                                    : static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                                          std::pow(10.0, static_cast<double>(random() % 12));
    if (!std::isfinite(value)) continue;
    expectSameText(value, test::seedNote(seed));
  }
}

}  // namespace
}  // namespace zandovir
