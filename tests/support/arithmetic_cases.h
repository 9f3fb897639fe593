// The arithmetic failures of a solve: the values of a case that make an operation of
// one step trap (or a square fail in the power routine), a case per step and fault.
// The checked arithmetic is compared with the traps on each (tests/solver), and the
// web build's whole runs with the native program's (tests/web).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace zandovir::test {

struct ArithmeticCase {
  const char* name;
  std::int32_t n;
  double length, tl, tr, k, q, alpha, modulus, area;
};

inline void PrintTo(const ArithmeticCase& c, std::ostream* out) { *out << c.name; }

// Node count, L, TL, TR, k, Q, alpha, E, A.
inline std::vector<ArithmeticCase> arithmeticCases() {
  return {
      //             name                            n   L       TL    TR     k       Q      alpha   E      A
      ArithmeticCase{"OneNode",                      1,  1,      0,    100,   45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"OneNodeNoLength",              1,  0,      0,    100,   45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"NoConductivity",               11, 1,      0,    100,   0,      5,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"NoConductivityNoSource",       11, 1,      0,    100,   0,      0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"NoConductivityNoLength",       11, 0,      0,    100,   0,      5,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"NoLength",                     11, 0,      0,    100,   45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"NoLengthEqualEndTemperatures", 11, 0,      20,   20,    45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"StressOverflow",               11, 1,      0,    100,   45,     0,     1,      1e308, 1},
      ArithmeticCase{"TemperatureOverflow",          11, 1,      0,    100,   1e-300, 1e10,  1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"SquareOverflow",               11, 1e160,  0,    100,   45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"SlopeOverflow",                11, 1e-300, 0,    1e10,  45,     0,     1.2e-5, 2e11,  1e-4},
      ArithmeticCase{"ForceOverflow",                11, 1,      0,    100,   45,     0,     1e300,  1e10,  1e10},
      ArithmeticCase{"ThermalSolveOverflow",         5,  1,      0,    1e308, 1,      0,     1e-300, 1,     1},
      ArithmeticCase{"MechanicalOverflow",           5,  1,      -1e308, 1e308, 1,    0,     1e-300, 1,     1},
      ArithmeticCase{"StrainOverflow",               3,  1e-300, 0,    1e-8,  1,      0,     1,      1,     1},
      ArithmeticCase{"NumericStressOverflow",        5,  1,      0,    100,   45,     0,     1e-5,   1e308, 1},
      ArithmeticCase{"EndForceOverflow",             5,  1,      0,    100,   45,     0,     1e-5,   1e306, 1e10},
      ArithmeticCase{"SquareUnderflow",              11, 1e-200, 0,    100,   45,     0,     1.2e-5, 2e11,  1e-4}};
}

}  // namespace zandovir::test
