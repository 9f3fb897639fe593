// The grid, the fields of the solution and the tridiagonal system of one run.
//
// Every array holds one value per node and knows its length. Nodes are counted from
// 1 in the scheme, node 1 at x = 0; node i is element i - 1 of each array, and this
// is the only place that says so: the code indexes from 0 throughout.
#pragma once

#include <cstddef>
#include <span>

namespace zandovir {

// The four fields a run tabulates and plots, in the order it computes them.
enum class Field { temperature, displacement, strain, stress };

// The spans view into the run's one block of arrays (RunArrays, solver/fields.h);
// a record is never copied, so that no second record aliases the same arrays.
struct SolutionFields {
  SolutionFields() = default;
  SolutionFields(const SolutionFields&) = delete;
  SolutionFields& operator=(const SolutionFields&) = delete;
  std::span<double> tNumeric;
  std::span<double> tAnalytic;
  std::span<double> uNumeric;
  std::span<double> uAnalytic;
  std::span<double> eNumeric;
  std::span<double> eAnalytic;
  std::span<double> sNumeric;
  std::span<double> sAnalytic;
  std::span<double> x;
  double dx = 0.0;
  double c1 = 0.0;
  double c2 = 0.0;
  double forceLeftAnalytic = 0.0;
  double forceLeftNumeric = 0.0;
  double forceRightAnalytic = 0.0;
  double forceRightNumeric = 0.0;
};

// The nodes of the grid the fields hold.
inline std::size_t nodeCountOf(const SolutionFields& fields) { return fields.x.size(); }

// Row k stands for -lower*X(k-1) + diagonal*X(k) - upper*X(k+1) = rightHandSide(k):
// the off-diagonal columns hold the matrix entries negated.
struct TridiagonalSystem {
  TridiagonalSystem() = default;
  TridiagonalSystem(const TridiagonalSystem&) = delete;
  TridiagonalSystem& operator=(const TridiagonalSystem&) = delete;
  std::span<double> coefficients;   // 3 per row: {lower, diagonal, upper}
  std::span<double> rightHandSide;  // 1 per row
  std::span<double> workspace;      // 2 per row: the solve's sweep factors and values, its scratch
};

inline std::size_t rowCountOf(const TridiagonalSystem& system) { return system.rightHandSide.size(); }

}  // namespace zandovir
