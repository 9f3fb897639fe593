// Strain, stress and end forces from the numerical displacement and temperature.
#include <cassert>

#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

void computeStrain(const ProblemData&, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  assert(n >= 3);
  const std::span<const double> u = fields.uNumeric;
  std::span<double> e = fields.eNumeric;
  const double dx = fields.dx;
  // Ends first, as the scheme lists them; with dx = 0 the first one is 0/0.
  e[0] = ((4 * u[1] - 3 * u[0]) - u[2]) / (dx * 2);
  e[n - 1] = ((-(4 * u[n - 2]) + 3 * u[n - 1]) + u[n - 3]) / (dx * 2);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    e[k] = (u[k + 1] - u[k - 1]) / (dx * 2);
  }
}

void computeStress(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  const std::span<const double> t = fields.tNumeric;
  const std::span<const double> e = fields.eNumeric;
  std::span<double> s = fields.sNumeric;
  const double alpha = data.expansionCoefficient;
  const double modulus = data.youngsModulus;
  const double reference = t[0];  // the numerical temperature at the left end
  for (std::size_t k = 0; k < n; ++k) {
    s[k] = (e[k] - ((t[k] - reference) * alpha)) * modulus;
  }
}

void computeNumericForces(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  fields.forceLeftNumeric = fields.sNumeric[0] * data.sectionArea;
  fields.forceRightNumeric = fields.sNumeric[n - 1] * data.sectionArea;
}

}  // namespace zandovir
