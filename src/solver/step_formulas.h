// The formulas of the steps that divide by the case's own values, written once over
// their number type and their inputs. Each step declares its inputs here as the
// parameters of its formula (`StepInputs`), in one place: the step itself computes
// with them (Real = double or CheckedReal), and the failure reports evaluate the very
// same formula with each input traced to its data value (TracedReal, in
// failure_causes.cpp) to tell which values made an operation fail and how. A formula
// regrouped here is a cause line regrouped with it; the trap order is the order of
// the operations below.
#pragma once

#include "records/problem_data.h"

namespace zandovir {

// The values of the case as the steps take them, each as a Real.
template <class Real>
struct BarInputs {
  Real length;       // L
  Real tl;           // the temperature at x = 0
  Real tr;           // the temperature at the right end
  Real k;            // the thermal conductivity
  Real q;            // the heat source
  Real alpha;        // the expansion coefficient
  Real intervals;    // n - 1, the grid's intervals
};

// `operand`, held until `done` is formed. Under the traps the first operation to
// fail is the one that ends the run, and the compiler may schedule independent
// operations in any order: an operand passed through here cannot be used before
// `done` exists, so the operations trap in the order they are written. The checked
// and traced arithmetic test their operations in that order already.
template <class Real>
Real afterDone(const Real&, Real operand) {
  return operand;
}
#if defined(__GNUC__) && !defined(ZANDOVIR_CHECKED_ARITHMETIC)
template <>
inline double afterDone<double>(const double& done, double operand) {
  asm volatile("" : "+m"(operand) : "m"(done));
  return operand;
}
#endif

// The grid's spacing: dx = L / (n - 1).
template <class Real>
Real gridSpacing(const BarInputs<Real>& in) {
  return in.length / in.intervals;
}

// The closed form's constants, in the order they are formed: k * 2 and (TR - TL) / L
// enter c1 and every node's temperature alike, so each is formed once, in c1's order.
template <class Real>
struct ClosedFormConstants {
  Real twiceK, slope, c1, c2;
};
template <class Real>
ClosedFormConstants<Real> closedFormConstants(const BarInputs<Real>& in) {
  const Real twiceK = in.k * 2;
  const Real sourceTerm = (in.q * in.length) / twiceK;
  const Real slope = (in.tr - in.tl) / afterDone(sourceTerm, in.length);
  const Real c1 = (sourceTerm + slope) * in.alpha;
  const Real c2 = -((in.alpha * in.q) / afterDone(c1, in.k));
  return {twiceK, slope, c1, c2};
}

// The thermal system's interior right-hand side over dx^2: Q / k, formed before the square.
template <class Real>
Real thermalQuotient(const BarInputs<Real>& in) {
  return in.q / in.k;
}

// The values of the case each step computes with, in the order of the file: where
// an overflow of that step can come from. The closed form and the end forces take
// all eight reals.
namespace stepValues {
using D = DataValue;
inline constexpr DataValue kAll[] = {D::length,       D::leftTemperature,      D::rightTemperature,
                                     D::conductivity, D::heatSource,           D::expansionCoefficient,
                                     D::youngsModulus, D::sectionArea};
inline constexpr DataValue kGrid[] = {D::length};
// T: the length, both end temperatures, k and Q.
inline constexpr DataValue kTemperature[] = {D::length, D::leftTemperature, D::rightTemperature, D::conductivity,
                                             D::heatSource};
// u and e: those of T and alpha.
inline constexpr DataValue kDisplacement[] = {D::length,     D::leftTemperature, D::rightTemperature,
                                              D::conductivity, D::heatSource,     D::expansionCoefficient};
// s: those of u and E.
inline constexpr DataValue kStress[] = {D::length,     D::leftTemperature, D::rightTemperature,    D::conductivity,
                                        D::heatSource, D::expansionCoefficient, D::youngsModulus};
}  // namespace stepValues

// The inputs as plain numbers of the case; `intervals` from the grid's own node count.
template <class Real>
BarInputs<Real> barInputsOf(const ProblemData& data, double intervals) {
  return {data.length,           data.leftTemperature, data.rightTemperature, data.conductivity, data.heatSource,
          data.expansionCoefficient, intervals};
}

}  // namespace zandovir
