// A double in its shortest text that reads back as the same double, laid out as
// std::to_chars(first, last, value) lays it out: the fixed or the scientific form,
// whichever is shorter, the fixed one on a tie; a scientific exponent has a sign and
// at least two digits ("1e+100", "2.5e-07"). For a library without to_chars of doubles
// (emscripten's libc++); where the library has it, the cause line takes it, and a
// test compares the two.
#pragma once

#include <cstddef>

namespace zandovir {

// Writes the text of a finite value into out (at least 32 bytes), terminated, and
// returns its length.
std::size_t formatShortestReal(double value, char* out);

}  // namespace zandovir
