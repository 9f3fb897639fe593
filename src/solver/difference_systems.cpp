// Grid, the two difference systems and the Thomas solve. Every formula keeps the
// grouping of the scheme as written; squares come from the math library's pow.
#include <cassert>

#include "solver/fields.h"
#include "solver/solve_case.h"
#include "solver/step_formulas.h"
#include "textio/failure.h"
#include "textio/storage.h"

namespace zandovir {

std::uint64_t runStorageBytes(std::int32_t nodeCount) {
  const std::uint64_t n = nodeCount > 0 ? static_cast<std::uint64_t>(nodeCount) : 0;
  // Nine fields, the right-hand side and three coefficient columns, and the two
  // work arrays of a solve.
  return (13 + 2) * n * sizeof(double);
}

// The arrays in the order of the run's step 7, each one node a value, then the
// coefficient table and the solve's scratch.
void createFields(std::int32_t nodeCount, RunArrays& arrays) {
  assert(nodeCount >= 1 && arrays.block == nullptr);
  enterArraysStep(nodeCount);
  const std::uint64_t bytes = runStorageBytes(nodeCount);
  requireStorage(bytes);
  const std::size_t n = static_cast<std::size_t>(nodeCount);
  arrays.block = obtainArray(bytes / sizeof(double));
  double* next = arrays.block;
  const auto take = [&next](std::size_t count) {
    const std::span<double> array(next, count);
    next += count;
    return array;
  };
  SolutionFields& fields = arrays.fields;
  fields.tNumeric = take(n);
  fields.tAnalytic = take(n);
  fields.uNumeric = take(n);
  fields.uAnalytic = take(n);
  fields.eNumeric = take(n);
  fields.eAnalytic = take(n);
  fields.sNumeric = take(n);
  fields.sAnalytic = take(n);
  fields.x = take(n);
  arrays.system.rightHandSide = take(n);
  arrays.system.coefficients = take(3 * n);
  arrays.system.workspace = take(2 * n);
  for (std::size_t k = 0; k < n; ++k) {
    fields.tNumeric[k] = 0.0;
    fields.uNumeric[k] = 0.0;
    fields.eNumeric[k] = 0.0;
    fields.sNumeric[k] = 0.0;
  }
}

RunArrays::~RunArrays() { releaseArray(block); }

template <class Real>
void buildGrid(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  assert(n >= 1);
  fields.dx = plain(gridSpacing(barInputsOf<Real>(data, static_cast<double>(n - 1))));
  std::span<double> x = fields.x;
  x[0] = 0.0;
  // Each coordinate from its own index, never accumulated. The index counts in 32
  // bits, as the node count does: that conversion to double vectorises.
  const std::int32_t last = static_cast<std::int32_t>(n - 1);
  double* coordinates = x.data();
  const double dx = fields.dx;
  for (std::int32_t k = 1; k < last; ++k) coordinates[k] = plain(Real(static_cast<double>(k)) * dx);
  x[n - 1] = data.length;  // the right end itself, not (n - 1) * dx
}

namespace {

// Identity rows at both ends, (1, 2, 1) inside; only the right-hand sides differ
// between the two systems.
void writeCoefficients(TridiagonalSystem& system) {
  const std::size_t n = rowCountOf(system);
  std::span<double> c = system.coefficients;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    c[3 * k] = 1.0;
    c[3 * k + 1] = 2.0;
    c[3 * k + 2] = 1.0;
  }
  for (const std::size_t k : {std::size_t{0}, n - 1}) {
    c[3 * k] = 0.0;
    c[3 * k + 1] = 1.0;
    c[3 * k + 2] = 0.0;
  }
}

}  // namespace

template <class Real>
void buildThermalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system) {
  const std::size_t n = rowCountOf(system);
  assert(n == nodeCountOf(fields) && n >= 2);
  writeCoefficients(system);
  std::span<double> rhs = system.rightHandSide;
  rhs[0] = data.leftTemperature;
  rhs[n - 1] = data.rightTemperature;
  const Real quotient = thermalQuotient(barInputsOf<Real>(data, 0.0));  // formed before the square
  const double interior = plain(Real(runPow(fields.dx, 2.0)) * quotient);
  for (std::size_t k = 1; k + 1 < n; ++k) rhs[k] = interior;
}

template <class Real>
void buildMechanicalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system) {
  const std::size_t n = rowCountOf(system);
  assert(n == nodeCountOf(fields) && n >= 2);
  writeCoefficients(system);
  std::span<double> rhs = system.rightHandSide;
  const std::span<const double> t = fields.tNumeric;
  const Real dx = fields.dx;
  const Real alpha = data.expansionCoefficient;
  rhs[0] = 0.0;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    rhs[k] = plain(-((((Real(t[k + 1]) - Real(t[k - 1])) * dx) * alpha) / 2));
  }
  rhs[n - 1] = 0.0;
}

template <class Real>
void solveTridiagonal(const TridiagonalSystem& system, std::span<double> solution) {
  const std::size_t count = rowCountOf(system);
  assert(count >= 1 && solution.size() == count && system.coefficients.size() == 3 * count &&
         system.workspace.size() == 2 * count);
  double* sweepFactor = system.workspace.data();
  double* sweepValue = sweepFactor + count;
  const double* c = system.coefficients.data();
  const double* rhs = system.rightHandSide.data();
  double* x = solution.data();
  sweepFactor[0] = plain(Real(c[2]) / c[1]);
  sweepValue[0] = plain(Real(rhs[0]) / c[1]);
  for (std::size_t k = 1; k < count; ++k) {
    const Real lower = c[3 * k];
    const Real d = Real(c[3 * k + 1]) - (lower * sweepFactor[k - 1]);  // one denominator for both quotients
    sweepFactor[k] = plain(Real(c[3 * k + 2]) / d);
    sweepValue[k] = plain(((lower * sweepValue[k - 1]) + rhs[k]) / d);
  }
  x[count - 1] = sweepValue[count - 1];
  for (std::size_t k = count - 1; k-- > 0;) {
    x[k] = plain((Real(sweepFactor[k]) * x[k + 1]) + sweepValue[k]);
  }
}

template void buildGrid<double>(const ProblemData&, SolutionFields&);
template void buildGrid<CheckedReal>(const ProblemData&, SolutionFields&);
template void buildThermalSystem<double>(const ProblemData&, const SolutionFields&, TridiagonalSystem&);
template void buildThermalSystem<CheckedReal>(const ProblemData&, const SolutionFields&, TridiagonalSystem&);
template void buildMechanicalSystem<double>(const ProblemData&, const SolutionFields&, TridiagonalSystem&);
template void buildMechanicalSystem<CheckedReal>(const ProblemData&, const SolutionFields&, TridiagonalSystem&);
template void solveTridiagonal<double>(const TridiagonalSystem&, std::span<double>);
template void solveTridiagonal<CheckedReal>(const TridiagonalSystem&, std::span<double>);

}  // namespace zandovir
