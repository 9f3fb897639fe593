/*
 * Works out which trap a non-finite result would have set and reports it, so CheckedReal
 * operations fail where native traps would.
 */
#include "solver/checked_real.h"

#include "textio/failure.h"

namespace zandovir {

bool trappedFault(Operation op, double a, double b, double result, platform::ArithmeticFault* fault) {
  using platform::ArithmeticFault;
  // A finite result, or a NaN carried in from an operand, means nothing is caught; for example NaN
  // + 1 passes silently.
  if (std::isfinite(result) || std::isnan(a) || std::isnan(b)) return false;
  const bool finiteOperands = std::isfinite(a) && std::isfinite(b);
  if (op == Operation::divide) {
    if (b == 0.0 && a == 0.0) {
      *fault = ArithmeticFault::invalid;
    } else if (b == 0.0) {
      // An infinite dividend over zero carries its infinity in, so nothing is caught.
      if (!std::isfinite(a)) return false;
      *fault = ArithmeticFault::divideByZero;
    } else if (std::isinf(a) && std::isinf(b)) {
      *fault = ArithmeticFault::invalid;
    } else if (finiteOperands) {
      *fault = ArithmeticFault::overflow;
    } else {
      return false;
    }
    return true;
  }
  const bool zeroTimesInfinity =
      op == Operation::multiply && ((a == 0.0 && std::isinf(b)) || (b == 0.0 && std::isinf(a)));
  // Outside 0 x infinity, an operand that is already infinite traps nothing; for example inf + 1 =
  // inf.
  if (!zeroTimesInfinity && !finiteOperands) return false;
  // From finite operands (or 0 x infinity), NaN is the invalid operation and an
  // infinity the overflow.
  *fault = std::isnan(result) ? ArithmeticFault::invalid : ArithmeticFault::overflow;
  return true;
}

void failIfTrapped(Operation op, double a, double b, double result) {
  // This starting value is never reported on its own: the report happens only when trappedFault
  // returns true, after it has set the fault.
  platform::ArithmeticFault fault = platform::ArithmeticFault::invalid;
  if (trappedFault(op, a, b, result, &fault)) reportArithmeticFault(fault);
}

}  // namespace zandovir
