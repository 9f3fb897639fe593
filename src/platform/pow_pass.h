// The one pass of the power routine with the traps held, filled in by each system's
// arithmetic; guardedPow and guardedPowEach (pow_guard.cpp) are written once on it.
#pragma once

#include <cstddef>

namespace zandovir::platform {

// What the calls of one pass raised, whichever call raised it.
struct PowFlags {
  bool invalid = false;
  bool divideByZero = false;
  bool overflow = false;
  bool underflow = false;
};

// out[i] = pow(x[i], y) for i < count with the traps off and the status flags clear,
// then the traps and the flags as they were; returns the flags the calls raised.
PowFlags powPass(const double* x, double y, double* out, std::size_t count);

}  // namespace zandovir::platform
