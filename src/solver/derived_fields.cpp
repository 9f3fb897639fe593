// Strain, stress and end forces from the numerical displacement and temperature.
#include <cassert>

#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

// Each end takes the one-sided second-order difference and the interior the central one, all over
// 2 dx; n >= 3 so that u(2) and u(n - 3) exist. For u = x^2 at x = 0, 1, 2 with dx = 1 (u = 0, 1,
// 4): e[0] = (4 - 0 - 4) / 2 = 0, e[1] = (4 - 0) / 2 = 2 and e[2] = (-4 + 12 + 0) / 2 = 4, the
// exact 2x at each node.
template <class Real>
void computeStrain(const ProblemData&, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  assert(n >= 3);
  const std::span<const double> stored = fields.uNumeric;
  const auto u = [&stored](std::size_t k) { return Real(stored[k]); };
  std::span<double> e = fields.eNumeric;
  const Real dx = fields.dx;
  // Ends first, as the scheme lists them; with dx = 0 the first one is 0/0.
  e[0] = plain(((Real(4) * u(1) - Real(3) * u(0)) - u(2)) / (dx * 2));
  e[n - 1] = plain(((-(Real(4) * u(n - 2)) + Real(3) * u(n - 1)) + u(n - 3)) / (dx * 2));
  for (std::size_t k = 1; k + 1 < n; ++k) {
    e[k] = plain((u(k + 1) - u(k - 1)) / (dx * 2));
  }
}

// The thermal strain is taken about t[0], the solved left-end temperature, so s[0] is E times
// e[0]. eNumeric and tNumeric must already be filled, which puts this after computeStrain.
template <class Real>
void computeStress(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  const std::span<const double> t = fields.tNumeric;
  const std::span<const double> e = fields.eNumeric;
  std::span<double> s = fields.sNumeric;
  const Real alpha = data.expansionCoefficient;
  const Real modulus = data.youngsModulus;
  const Real reference = t[0];  // the numerical temperature at the left end
  for (std::size_t k = 0; k < n; ++k) {
    s[k] = plain((Real(e[k]) - ((Real(t[k]) - reference) * alpha)) * modulus);
  }
}

template <class Real>
void computeNumericForces(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  // Reads only the two end stresses, so it runs after computeStress; each force is that stress
  // times A.
  fields.forceLeftNumeric = plain(Real(fields.sNumeric[0]) * data.sectionArea);
  fields.forceRightNumeric = plain(Real(fields.sNumeric[n - 1]) * data.sectionArea);
}

template void computeStrain<double>(const ProblemData&, SolutionFields&);
template void computeStrain<CheckedReal>(const ProblemData&, SolutionFields&);
template void computeStress<double>(const ProblemData&, SolutionFields&);
template void computeStress<CheckedReal>(const ProblemData&, SolutionFields&);
template void computeNumericForces<double>(const ProblemData&, SolutionFields&);
template void computeNumericForces<CheckedReal>(const ProblemData&, SolutionFields&);

}  // namespace zandovir
