// A number that knows which values of the case it was computed from, for the
// failure reports: the steps' formulas (step_formulas.h) evaluated over it find the
// first operation that the traps (or the checked arithmetic) end the run at, its
// kind, and the values of the case behind each of its operands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "records/problem_data.h"
#include "solver/step_formulas.h"
#include "textio/failure_codes.h"

namespace zandovir {

// The values of the case a number comes from, one bit per DataValue.
using ValueSet = std::uint16_t;
constexpr ValueSet valueBit(DataValue value) { return static_cast<ValueSet>(1u << static_cast<unsigned>(value)); }

struct TracedReal {
  double value;
  ValueSet from = 0;
  TracedReal(double v, ValueSet f = 0) : value(v), from(f) {}  // NOLINT: literals enter formulas as they are
};

// The first operation of an evaluation that would have trapped.
struct TracedFault {
  bool happened = false;
  platform::ArithmeticFault fault = platform::ArithmeticFault::invalid;
  bool division = false;
  TracedReal left{0.0};   // the dividend, or the first operand
  TracedReal right{0.0};  // the divisor, or the second operand
};

// Starts a new evaluation: no fault seen.
void beginTracing();
// The first fault since beginTracing.
const TracedFault& firstTracedFault();

TracedReal operator+(TracedReal a, TracedReal b);
TracedReal operator-(TracedReal a, TracedReal b);
TracedReal operator*(TracedReal a, TracedReal b);
TracedReal operator/(TracedReal a, TracedReal b);
TracedReal operator-(TracedReal a);

// The case's values as the steps' formulas take them (step_formulas.h), each traced
// to its data value; the grid's intervals come from the file's node count.
BarInputs<TracedReal> tracedInputs(const ProblemData& data);

// The values behind a fault that is a division by zero, or 0/0, of the kind `code`
// reports, into named (room for four): the divisor's values, and for 0/0 the
// dividend's too; of an operand, the values that are zero, or all of them where none
// is (a difference of equal values). In the order of DataValue. Returns how many, 0
// for a fault no zero of the case explains.
std::size_t zeroCausesOfFault(const TracedFault& fault, FailureCode code, const BarInputs<TracedReal>& in,
                              DataValue* named);

}  // namespace zandovir
