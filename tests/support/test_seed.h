// Seeds of the tests' random values: fixed, so that a run repeats, and
// overridable from the environment, so that other values can be tried:
//   ZANDOVIR_TEST_SEED=12345 ctest ...
// A test states its seed in every failure it reports, so that the failing values
// can be had again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zandovir::test {

// ZANDOVIR_TEST_SEED (decimal, or hexadecimal with 0x) when set, else `fixed`.
// A value that is not a number is refused, not passed over.
inline std::uint64_t testSeed(std::uint64_t fixed) {
  const char* text = std::getenv("ZANDOVIR_TEST_SEED");
  if (text == nullptr || *text == '\0') return fixed;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0') {
    throw std::invalid_argument(std::string("ZANDOVIR_TEST_SEED is not a number: ") + text);
  }
  return value;
}

// The words a failure message gives the seed in.
inline std::string seedNote(std::uint64_t seed) {
  return "seed " + std::to_string(seed) + " (ZANDOVIR_TEST_SEED=" + std::to_string(seed) + " repeats it)";
}

}  // namespace zandovir::test
