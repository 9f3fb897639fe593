// The number type the solver's formulas are written over. Each formula is written
// once, as a template over its number type `Real`:
//   - double, where the processor traps invalid, divide-by-zero and overflow (the
//     native builds): the trap reports the failing operation;
//   - CheckedReal, where nothing traps (WebAssembly): each operation tests its
//     operands and result for what the traps catch and reports it the same way, at
//     the same operation.
// RunReal is the one the run uses; the native tests run both and compare them.
#pragma once

#include <cmath>

#include "platform/platform.h"

namespace zandovir {

enum class Operation { add, subtract, multiply, divide };

// What the traps catch in `a op b = result`, the one judgement of the checked and
// the traced arithmetic: 0/0, infinity/infinity, infinity - infinity and 0 x infinity
// are invalid; a finite nonzero dividend over zero divides by zero; a result that
// is infinite from finite operands overflows. NaN or an infinity carried in from an
// operand traps nothing. False for nothing caught.
bool trappedFault(Operation op, double a, double b, double result, platform::ArithmeticFault* fault);

// Reports the fault of a result that is not finite, if the traps catch one; the
// slow path of every checked operation.
void failIfTrapped(Operation op, double a, double b, double result);

// A double whose +, -, * and / behave as under the traps. Formulas keep their
// grouping: every operation is one operation of the native build.
struct CheckedReal {
  double value;
  CheckedReal(double v) : value(v) {}  // NOLINT: literals and array values enter formulas as they are
};

inline CheckedReal operator+(CheckedReal a, CheckedReal b) {
  const double r = a.value + b.value;
  if (!std::isfinite(r)) [[unlikely]] failIfTrapped(Operation::add, a.value, b.value, r);
  return r;
}
inline CheckedReal operator-(CheckedReal a, CheckedReal b) {
  const double r = a.value - b.value;
  if (!std::isfinite(r)) [[unlikely]] failIfTrapped(Operation::subtract, a.value, b.value, r);
  return r;
}
inline CheckedReal operator*(CheckedReal a, CheckedReal b) {
  const double r = a.value * b.value;
  if (!std::isfinite(r)) [[unlikely]] failIfTrapped(Operation::multiply, a.value, b.value, r);
  return r;
}
inline CheckedReal operator/(CheckedReal a, CheckedReal b) {
  const double r = a.value / b.value;
  if (!std::isfinite(r)) [[unlikely]] failIfTrapped(Operation::divide, a.value, b.value, r);
  return r;
}
// A change of sign never traps.
inline CheckedReal operator-(CheckedReal a) { return -a.value; }

// The double inside, for storing into the run's arrays.
inline double plain(double v) { return v; }
inline double plain(CheckedReal v) { return v.value; }

#if defined(ZANDOVIR_CHECKED_ARITHMETIC)
using RunReal = CheckedReal;
#else
using RunReal = double;
#endif

}  // namespace zandovir
