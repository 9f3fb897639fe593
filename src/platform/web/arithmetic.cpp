// Arithmetic on the web: WebAssembly has no floating-point traps and no status
// flags. Doubles round to nearest; the run's formulas test their own operations
// (the checked number type of the solver), and the power routine's errors are read
// from its operands and result as the native route's flags report them.
#include <cfloat>
#include <cmath>

#include "platform/platform.h"

namespace zandovir::platform {
namespace {

TrapHandler gOnTrap = nullptr;

// True for a result below the smallest normal double: the power routine signals
// underflow for every such result of a nonzero base, exact or not. A square that
// rounds up to the smallest normal from below is one too.
bool tiny(double x, double y, double result) {
  const double size = std::fabs(result);
  if (size < DBL_MIN) return true;
  return y == 2.0 && size == DBL_MIN && std::fma(x, x, -DBL_MIN) < 0.0;
}

// What the native power routine raises for pow(x, y) = result, in the order its
// flags are read there.
PowError powErrorOf(double x, double y, double result) {
  if (std::isnan(result)) return std::isnan(x) || std::isnan(y) ? PowError::none : PowError::domain;
  if (std::isinf(result)) {
    if (std::isinf(x) || std::isinf(y)) return PowError::none;
    return x == 0.0 ? PowError::singularity : PowError::overflow;
  }
  if (x != 0.0 && !std::isinf(y) && tiny(x, y, result)) return PowError::underflow;
  return PowError::none;
}

}  // namespace

void setUpArithmetic(TrapHandler onTrap) { gOnTrap = onTrap; }

// No traps to switch: the checked operations test themselves.
void suspendTraps(bool) {}

double guardedPow(double x, double y, PowError* error) {
  const double result = std::pow(x, y);
  *error = powErrorOf(x, y, result);
  return result;
}

bool guardedPowEach(const double* x, double y, double* out, std::size_t count) {
  bool clean = true;
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = std::pow(x[i], y);
    clean = clean && powErrorOf(x[i], y, out[i]) == PowError::none;
  }
  return clean;
}

}  // namespace zandovir::platform
