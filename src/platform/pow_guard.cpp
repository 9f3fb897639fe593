// The power routine under the run's traps, the same on every system: powPass holds
// the traps, this file tells what the calls raised.
#include "platform/platform.h"
#include "platform/pow_pass.h"

namespace zandovir::platform {

double guardedPow(double x, double y, PowError* error) {
  double result = 0.0;
  const PowFlags flags = powPass(&x, y, &result, 1);
  // In the order the checks are made: invalid, divide by zero, overflow, underflow.
  if (flags.invalid) {
    *error = PowError::domain;
  } else if (flags.divideByZero) {
    *error = PowError::singularity;
  } else if (flags.overflow) {
    *error = PowError::overflow;
  } else if (flags.underflow) {
    *error = PowError::underflow;
  } else {
    *error = PowError::none;
  }
  return result;
}

bool guardedPowEach(const double* x, double y, double* out, std::size_t count) {
  const PowFlags flags = powPass(x, y, out, count);
  return !flags.invalid && !flags.divideByZero && !flags.overflow && !flags.underflow;
}

}  // namespace zandovir::platform
