// The grid, the fields of the solution and the tridiagonal system of one run.
// Arrays hold nodeCount doubles; node i (counted from 1) is element i - 1.
#pragma once

namespace zandovir {

// The four fields a run tabulates and plots, in the order it computes them.
enum class Field { temperature, displacement, strain, stress };

struct SolutionFields {
  double* tNumeric = nullptr;
  double* tAnalytic = nullptr;
  double* uNumeric = nullptr;
  double* uAnalytic = nullptr;
  double* eNumeric = nullptr;
  double* eAnalytic = nullptr;
  double* sNumeric = nullptr;
  double* sAnalytic = nullptr;
  double* x = nullptr;
  double dx = 0.0;
  double c1 = 0.0;
  double c2 = 0.0;
  double forceLeftAnalytic = 0.0;
  double forceLeftNumeric = 0.0;
  double forceRightAnalytic = 0.0;
  double forceRightNumeric = 0.0;
};

// Row i stands for -lower*X(i-1) + diagonal*X(i) - upper*X(i+1) = rightHandSide(i).
struct TridiagonalSystem {
  double* coefficients = nullptr;  // n rows of {lower, diagonal, upper}
  double* rightHandSide = nullptr;
};

}  // namespace zandovir
