#include "solver/traced_real.h"

#include "solver/checked_real.h"

namespace zandovir {
namespace {

// One evaluation at a time: the failure report's.
TracedFault gFirst;

void note(platform::ArithmeticFault fault, bool division, TracedReal a, TracedReal b) {
  if (gFirst.happened) return;
  gFirst = TracedFault{true, fault, division, a, b};
}

// The judgement of the checked arithmetic, on the same operands.
TracedReal traced(Operation op, TracedReal a, TracedReal b, double result) {
  platform::ArithmeticFault fault = platform::ArithmeticFault::invalid;
  if (trappedFault(op, a.value, b.value, result, &fault)) note(fault, op == Operation::divide, a, b);
  return {result, static_cast<ValueSet>(a.from | b.from)};
}

}  // namespace

void beginTracing() { gFirst = TracedFault{}; }

const TracedFault& firstTracedFault() { return gFirst; }

TracedReal operator+(TracedReal a, TracedReal b) { return traced(Operation::add, a, b, a.value + b.value); }
TracedReal operator-(TracedReal a, TracedReal b) { return traced(Operation::subtract, a, b, a.value - b.value); }
TracedReal operator*(TracedReal a, TracedReal b) { return traced(Operation::multiply, a, b, a.value * b.value); }
TracedReal operator/(TracedReal a, TracedReal b) { return traced(Operation::divide, a, b, a.value / b.value); }
TracedReal operator-(TracedReal a) { return {-a.value, a.from}; }

namespace {

// The value each data value enters the formulas with (the node count as intervals).
double enteredValue(const BarInputs<TracedReal>& in, DataValue value) {
  switch (value) {
    case DataValue::nodeCount: return in.intervals.value;
    case DataValue::length: return in.length.value;
    case DataValue::leftTemperature: return in.tl.value;
    case DataValue::rightTemperature: return in.tr.value;
    case DataValue::conductivity: return in.k.value;
    case DataValue::heatSource: return in.q.value;
    case DataValue::expansionCoefficient: return in.alpha.value;
    default: return 1.0;
  }
}

// Names the values behind a zero operand: those that are zero themselves, or all of
// them where none is (a difference of equal values).
void nameZeroOperand(const TracedReal& operand, const BarInputs<TracedReal>& in, DataValue* named,
                     std::size_t* count) {
  bool anyZero = false;
  for (std::size_t v = 0; v < kDataValueCount; ++v) {
    const auto value = static_cast<DataValue>(v);
    if ((operand.from & valueBit(value)) != 0 && enteredValue(in, value) == 0.0) anyZero = true;
  }
  for (std::size_t v = 0; v < kDataValueCount && *count < 4; ++v) {
    const auto value = static_cast<DataValue>(v);
    if ((operand.from & valueBit(value)) == 0) continue;
    if (!anyZero || enteredValue(in, value) == 0.0) named[(*count)++] = value;
  }
}

}  // namespace

// The case's values as the steps' formulas take them, each traced to its data value;
// the grid's intervals come from the file's node count.
BarInputs<TracedReal> tracedInputs(const ProblemData& data) {
  using D = DataValue;
  return {{data.length, valueBit(D::length)},
          {data.leftTemperature, valueBit(D::leftTemperature)},
          {data.rightTemperature, valueBit(D::rightTemperature)},
          {data.conductivity, valueBit(D::conductivity)},
          {data.heatSource, valueBit(D::heatSource)},
          {data.expansionCoefficient, valueBit(D::expansionCoefficient)},
          {static_cast<double>(data.nodeCount) - 1.0, valueBit(D::nodeCount)}};
}

std::size_t zeroCausesOfFault(const TracedFault& fault, FailureCode code, const BarInputs<TracedReal>& in,
                              DataValue* named) {
  const bool byZero = fault.fault == platform::ArithmeticFault::divideByZero && code == FailureCode::mathDivideByZero;
  const bool zeroByZero = fault.fault == platform::ArithmeticFault::invalid && code == FailureCode::mathInvalid &&
                          fault.right.value == 0.0;
  if (!fault.happened || !fault.division || !(byZero || zeroByZero)) return 0;
  std::size_t count = 0;
  nameZeroOperand(fault.right, in, named, &count);
  if (zeroByZero) nameZeroOperand(fault.left, in, named, &count);
  return count;
}

}  // namespace zandovir
