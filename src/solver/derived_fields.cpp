// Strain, stress and end forces from the numerical displacement and temperature.
#include <cassert>

#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

void computeStrain(const ProblemData& data, SolutionFields& fields) {
  const std::int32_t n = data.nodeCount;
  assert(n >= 3);
  const double* u = fields.uNumeric;
  double* e = fields.eNumeric;
  const double dx = fields.dx;
  // Ends first, as the scheme lists them; with dx = 0 the first one is 0/0.
  e[0] = ((4 * u[1] - 3 * u[0]) - u[2]) / (dx * 2);
  e[n - 1] = ((-(4 * u[n - 2]) + 3 * u[n - 1]) + u[n - 3]) / (dx * 2);
  for (std::int32_t i = 2; i <= n - 1; ++i) {
    e[i - 1] = (u[i] - u[i - 2]) / (dx * 2);
  }
}

void computeStress(const ProblemData& data, SolutionFields& fields) {
  const std::int32_t n = data.nodeCount;
  const double* t = fields.tNumeric;
  const double* e = fields.eNumeric;
  double* s = fields.sNumeric;
  const double alpha = data.expansionCoefficient;
  const double modulus = data.youngsModulus;
  const double reference = t[0];  // the numerical temperature at node 1
  for (std::int32_t i = 0; i < n; ++i) {
    s[i] = (e[i] - ((t[i] - reference) * alpha)) * modulus;
  }
}

void computeNumericForces(const ProblemData& data, SolutionFields& fields) {
  const std::int32_t n = data.nodeCount;
  fields.forceLeftNumeric = fields.sNumeric[0] * data.sectionArea;
  fields.forceRightNumeric = fields.sNumeric[n - 1] * data.sectionArea;
}

}  // namespace zandovir
