// The exponent field Ew.d of the record writer: a double as its decimal digits,
// rounded in two steps (18 exact digits to 17, then to the field's digits).
// Everything is integer work on the bits of the double, so no floating-point
// exception can be raised here while the run has invalid, divide-by-zero and
// overflow trapped.
#pragma once

#include <cstddef>

namespace zandovir {

// Writes x as the exponent field Ew.d under scale factor k into out[0..w) and
// returns w. Precondition: w >= 1, d >= 0, out has room for w bytes.
std::size_t formatExponentField(double x, int w, int d, int k, char* out);

// Writes x as the field "1P,E24.15": exactly 24 bytes into out, the same bytes
// as formatExponentField(x, 24, 15, 1, out). Precondition: out has room for 24 bytes.
void formatE24_15(double x, char* out);

}  // namespace zandovir
