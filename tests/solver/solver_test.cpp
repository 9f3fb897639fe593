// Physics checks of the difference schemes: where the scheme is exact the numerical
// fields must equal the closed form to rounding; elsewhere the known error terms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/fields.h"
#include "textio/storage.h"

namespace zandovir {
namespace {

// Holds one run's data and arrays. fields and system are references into arrays, so a copy would
// still refer to the source's arrays; that is why copying is deleted.
struct Case {
  ProblemData data;
  RunArrays arrays;
  SolutionFields& fields = arrays.fields;
  TridiagonalSystem& system = arrays.system;

  Case(std::int32_t n, double length, double tl, double tr, double k, double q, double alpha = 1.2e-5,
       double modulus = 2e11, double area = 1e-4) {
    data.nodeCount = n;
    data.length = length;
    data.leftTemperature = tl;
    data.rightTemperature = tr;
    data.conductivity = k;
    data.heatSource = q;
    data.expansionCoefficient = alpha;
    data.youngsModulus = modulus;
    data.sectionArea = area;
    createFields(n, arrays);
  }
  Case(const Case&) = delete;
  Case& operator=(const Case&) = delete;
  // The run's order: grid, closed form, thermal solve, mechanical solve, strain, stress, forces.
  void solveAll() {
    buildGrid(data, fields);
    computeClosedForm(data, fields);
    buildThermalSystem(data, fields, system);
    solveTridiagonal(system, fields.tNumeric);
    // The mechanical system is built into the same system object the thermal solve has just used.
    // The thermal solve must therefore come first, or its system is overwritten before it is
    // solved.
    buildMechanicalSystem(data, fields, system);
    solveTridiagonal(system, fields.uNumeric);
    computeStrain(data, fields);
    computeStress(data, fields);
    computeNumericForces(data, fields);
  }
};

// |a - b| within `ulps` units of the larger magnitude involved (scale), for rounding checks.
::testing::AssertionResult closeTo(double a, double b, double scale, double ulps) {
  // The tolerance is ulps times 2^-52 times |scale|, and a zero scale counts as 1. For example, a
  // scale of 320 with 16 ulps gives about 1.1e-12.
  const double tolerance = ulps * std::ldexp(1.0, -52) * (scale == 0.0 ? 1.0 : std::fabs(scale));
  if (std::fabs(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << a << " vs " << b << " (tolerance " << tolerance << ")";
}

TEST(Grid, LastCoordinateIsTheLength) {
  // Five nodes over a length of 2.0 give dx = 2 / 4 = 0.5, and every coordinate is exactly
  // representable, so plain equality holds.
  Case c(5, 2.0, 0, 0, 1, 0);
  buildGrid(c.data, c.fields);
  const double expected[] = {0.0, 0.5, 1.0, 1.5, 2.0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.fields.x[i], expected[i]) << "node " << i + 1;
  EXPECT_EQ(c.fields.dx, 0.5);
  // Where (n - 1) * dx rounds away from L, the last coordinate is still L itself.
  Case third(4, 0x1.5555555555555p-2 * 3, 0, 0, 1, 0);
  buildGrid(third.data, third.fields);
  EXPECT_EQ(third.fields.x[3], third.data.length);
}

TEST(Grid, CoordinatesComeFromTheirOwnIndex) {
  Case c(11, 1.0, 0, 0, 1, 0);
  buildGrid(c.data, c.fields);
  // Each coordinate must equal its index times 0.1 exactly; a running sum of 0.1 steps would drift
  // away from these products.
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(c.fields.x[i - 1], static_cast<double>(i - 1) * 0.1) << i;
}

TEST(Thomas, SingleAndTwoRowSystems) {
  // Each row stores three coefficients with the diagonal in the middle, and the workspace here has
  // two doubles per row. With one row only the diagonal 4 counts, so the solution is 3 / 4.
  double coefficients1[3] = {7.0, 4.0, 9.0};
  double rhs1[1] = {3.0};
  double workspace1[2];
  TridiagonalSystem one;
  one.coefficients = coefficients1;
  one.rightHandSide = rhs1;
  one.workspace = workspace1;
  double x1[1] = {0};
  solveTridiagonal(one, x1);
  EXPECT_EQ(x1[0], 3.0 / 4.0);

  // -l*X0 + d*X1 - u*X2 = r with the negated off-diagonals of the storage.
  double coefficients2[6] = {0.0, 2.0, 1.0, 1.0, 3.0, 0.0};
  // Row one stores lower 0, diagonal 2 and upper 1; row two stores lower 1, diagonal 3 and upper
  // 0. The zero corners fall outside the system.
  double rhs2[2] = {1.0, 2.0};
  double workspace2[4];
  TridiagonalSystem two;
  two.coefficients = coefficients2;
  two.rightHandSide = rhs2;
  two.workspace = workspace2;
  double x2[2] = {0, 0};
  solveTridiagonal(two, x2);
  // 2a - b = 1, -a + 3b = 2  =>  a = 1, b = 1
  EXPECT_DOUBLE_EQ(x2[0], 1.0);
  EXPECT_DOUBLE_EQ(x2[1], 1.0);
  // The coefficients come through the solve unchanged. The mechanical test below relies on this
  // when it compares the tables after a thermal solve.
  EXPECT_EQ(coefficients2[1], 2.0) << "the solver must not modify the system";
}

struct ExactCase {
  std::int32_t n;
  double length, tl, tr, k, q;
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << "n " << c.n << " length " << c.length; }

class AnyLength : public ::testing::TestWithParam<ExactCase> {};

// The three-point scheme is exact for the quadratic temperature and the cubic
// displacement of a bar of any length, so both equal the closed form to rounding.
TEST_P(AnyLength, SchemeIsExactForTheQuadraticTemperatureAndCubicDisplacement) {
  const ExactCase& p = GetParam();
  Case c(p.n, p.length, p.tl, p.tr, p.k, p.q);
  c.solveAll();
  const int n = p.n;
  EXPECT_EQ(c.fields.x[n - 1], p.length);
  EXPECT_EQ(c.fields.tNumeric[0], p.tl);
  EXPECT_EQ(c.fields.tNumeric[n - 1], p.tr);
  EXPECT_EQ(c.fields.uNumeric[0], 0.0);
  EXPECT_EQ(c.fields.uNumeric[n - 1], 0.0);
  EXPECT_EQ(c.fields.uAnalytic[n - 1], 0.0);
  // This bounds the temperature's size. For length 1, ends 100 and 20, k 50 and Q 10000 it is 100
  // + 20 + 200 = 320.
  const double tScale = std::fabs(p.tl) + std::fabs(p.tr) + std::fabs(p.q / p.k) * p.length * p.length;
  double uScale = 0;
  // The largest closed-form displacement sets the displacement scale. If every displacement is 0,
  // closeTo uses a bare 2^-52 per ulp; the tolerances grow as 16n ulps for temperature and 64n²
  // ulps for displacement.
  for (int i = 0; i < n; ++i) uScale = std::fmax(uScale, std::fabs(c.fields.uAnalytic[i]));
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(closeTo(c.fields.tNumeric[i], c.fields.tAnalytic[i], tScale, 16.0 * n)) << "T node " << i + 1;
    EXPECT_TRUE(closeTo(c.fields.uNumeric[i], c.fields.uAnalytic[i], uScale, 64.0 * n * n)) << "u node " << i + 1;
  }
}

// The strain's errors are the scheme's own for any length: -alpha Q dx^2 / (6k)
// inside, +alpha Q dx^2 / (3k) at both ends, and E times that in the stress.
TEST_P(AnyLength, StrainErrorsFollowTheSchemesTerms) {
  const ExactCase& p = GetParam();
  const double alpha = 1.2e-5, modulus = 2e11;
  Case c(p.n, p.length, p.tl, p.tr, p.k, p.q, alpha, modulus);
  c.solveAll();
  const int n = p.n;
  const double dx = c.fields.dx;
  // Example: for n 11, length 1, alpha 1.2e-5, Q 10000 and k 50, dx is 0.1. That gives 8e-6 at the
  // ends and -4e-6 inside.
  const double ends = alpha * p.q * dx * dx / (3 * p.k);
  const double interior = -alpha * p.q * dx * dx / (6 * p.k);
  // The scale starts at the end term, so a case whose closed-form strains are all small still gets
  // a tolerance sized to the term being checked.
  double scale = std::fabs(ends);
  for (int i = 0; i < n; ++i) scale = std::fmax(scale, std::fabs(c.fields.eAnalytic[i]));
  const double ulps = 64.0 * n * n;
  for (int i = 0; i < n; ++i) {
    const double term = (i == 0 || i == n - 1) ? ends : interior;
    EXPECT_TRUE(closeTo(c.fields.eNumeric[i] - c.fields.eAnalytic[i], term, scale, ulps)) << "e node " << i + 1;
    EXPECT_TRUE(closeTo(c.fields.sNumeric[i] - c.fields.sAnalytic[i], term * modulus, scale * modulus, ulps))
        << "s node " << i + 1;
  }
}

// Lengths run from 1e-3 to 1e3 and include -1.5. The test names are built from the index because a
// length would not make a valid name.
INSTANTIATE_TEST_SUITE_P(Cases, AnyLength,
                         ::testing::Values(ExactCase{3, 1.0, 0, 100, 45, 0}, ExactCase{11, 1.0, 100, 20, 50, 10000},
                                           ExactCase{51, 1.0, 0, 100, 45, 0}, ExactCase{101, 1.0, -5, 7, 2, 300},
                                           ExactCase{4, 1.0, 20, 20, 1, 0}, ExactCase{201, 2.5, 100, 20, 50, 10000},
                                           ExactCase{21, 0.5, 100, 20, 50, 10000},
                                           ExactCase{41, 1e-3, 100, 20, 50, 1e9},
                                           ExactCase{41, 1e3, 100, 20, 50, 1e-2},
                                           ExactCase{31, -1.5, 100, 20, 50, 10000}),
                         [](const ::testing::TestParamInfo<ExactCase>& info) {
                           std::string name = "Case";
                           name += std::to_string(info.index);
                           return name;
                         });

// The end forces of the scheme approach the closed form's as dx goes to 0: their
// difference is E A alpha Q dx^2 / (3k), a quarter of it on each halving.
TEST(EndForces, AgreeWithTheClosedFormAsTheGridIsRefined) {
  for (const double length : {0.5, 2.5, 1e3}) {
    const double q = 10000, k = 50, alpha = 1.2e-5, modulus = 2e11, area = 1e-4;
    double previous = 0.0;
    for (const std::int32_t n : {11, 21, 41, 81}) {
      Case c(n, length, 100, 20, k, q, alpha, modulus, area);
      c.solveAll();
      const double dx = c.fields.dx;
      // For length 0.5 and n 11, dx is 0.05, and 2e11 * 1e-4 * 1.2e-5 * 10000 * 0.0025 / 150 = 40.
      // The example bar of length 1 with dx 0.1 gives 160.
      const double expected = modulus * area * alpha * q * dx * dx / (3 * k);
      const double difference = c.fields.forceLeftNumeric - c.fields.forceLeftAnalytic;
      EXPECT_TRUE(closeTo(difference, expected, std::fabs(c.fields.forceLeftAnalytic) + expected, 1e4))
          << "length " << length << " n " << n;
      EXPECT_TRUE(closeTo(c.fields.forceRightNumeric - c.fields.forceRightAnalytic, expected,
                          std::fabs(c.fields.forceLeftAnalytic) + expected, 1e4))
          << "length " << length << " n " << n;
      // The first grid has nothing to compare with. After it, each doubling of the intervals
      // halves dx and must cut the difference below 1/3.9 of the last one, just short of the exact
      // quarter.
      if (previous != 0.0) {
        EXPECT_LT(std::fabs(difference), std::fabs(previous) / 3.9) << length << " " << n;
      }
      previous = difference;
    }
  }
}

TEST(Thermal, WithoutSourceTheTemperatureIsLinear) {
  Case c(21, 3.0, 10, 90, 5, 0);
  c.solveAll();
  for (int i = 1; i <= 21; ++i) {
    // With no source the temperature runs straight from 10 to 90 over 20 intervals, rising 4 per
    // node, so node 11 is 50.
    const double expected = 10 + (i - 1) * (90.0 - 10.0) / 20.0;
    EXPECT_TRUE(closeTo(c.fields.tNumeric[i - 1], expected, 90, 64)) << i;
  }
}

TEST(Thermal, EqualEndsWithoutSourceGiveAUniformBarAtRest) {
  Case c(17, 2.5, 42, 42, 3, 0);
  c.solveAll();
  for (int i = 0; i < 17; ++i) {
    EXPECT_TRUE(closeTo(c.fields.tNumeric[i], 42.0, 42.0, 8)) << i;
    EXPECT_TRUE(closeTo(c.fields.uNumeric[i], 0.0, 1.2e-5 * 42 * 2.5, 64)) << i;  // rounding of alpha T L
  }
}

TEST(Mechanical, CoefficientTableIsTheSameAsTheThermalOne) {
  Case c(9, 1.0, 0, 100, 45, 1000);
  buildGrid(c.data, c.fields);
  computeClosedForm(c.data, c.fields);
  buildThermalSystem(c.data, c.fields, c.system);
  std::vector<double> thermal(c.system.coefficients.begin(), c.system.coefficients.end());
  ASSERT_EQ(thermal.size(), 27u);
  solveTridiagonal(c.system, c.fields.tNumeric);
  buildMechanicalSystem(c.data, c.fields, c.system);
  for (int i = 0; i < 27; ++i) EXPECT_EQ(c.system.coefficients[i], thermal[i]) << i;
  // Both end rows have a right-hand side of 0, matching the zero end displacements checked for
  // every case above.
  EXPECT_EQ(c.system.rightHandSide[0], 0.0);
  EXPECT_EQ(c.system.rightHandSide[8], 0.0);
}

TEST(Strain, ExactForTheQuadraticDisplacementWithoutSource) {
  Case c(13, 1.0, 100, 20, 50, 0);
  c.solveAll();
  // Without a source every error term is 0. Strain and stress are therefore held to the closed
  // form itself, within 4096 ulps of the size of the end strains.
  const double scale = std::fabs(c.fields.eAnalytic[0]) + std::fabs(c.fields.eAnalytic[12]);
  for (int i = 0; i < 13; ++i) {
    EXPECT_TRUE(closeTo(c.fields.eNumeric[i], c.fields.eAnalytic[i], scale, 4096)) << "e node " << i + 1;
    EXPECT_TRUE(closeTo(c.fields.sNumeric[i], c.fields.sAnalytic[i], 2e11 * scale, 4096)) << "s node " << i + 1;
  }
}

TEST(Strain, KnownErrorTermsWithASource) {
  const double alpha = 1.2e-5, q = 10000, k = 50;
  Case c(11, 1.0, 100, 20, k, q, alpha);
  c.solveAll();
  const double dx = c.fields.dx;
  const double interior = -alpha * q * dx * dx / (6 * k);
  const double ends = alpha * q * dx * dx / (3 * k);
  // With this fixed scale, 1e5 ulps of 1e-3 is about 2.2e-14. That is far below the terms of 8e-6
  // and -4e-6 these data give.
  const double scale = 1e-3;
  EXPECT_TRUE(closeTo(c.fields.eNumeric[0] - c.fields.eAnalytic[0], ends, scale, 1e5));
  EXPECT_TRUE(closeTo(c.fields.eNumeric[10] - c.fields.eAnalytic[10], ends, scale, 1e5));
  for (int i = 1; i < 10; ++i) {
    EXPECT_TRUE(closeTo(c.fields.eNumeric[i] - c.fields.eAnalytic[i], interior, scale, 1e5)) << i + 1;
  }
}

TEST(HeatedBar, ClosedFormStressAndForcesOfTheExample) {
  Case c(11, 1.0, 100, 20, 50, 10000);
  c.solveAll();
  // c1 = (Q L / (2k) + (TR - TL) / L) alpha = (100 - 80) 1.2e-5 = 2.4e-4, and c2 = -alpha Q / k =
  // -2.4e-3. The stress is 2.4e6 (240 - 100) / 6 = 5.6e7, and times the area 1e-4 it gives a force
  // of 5600.
  EXPECT_TRUE(closeTo(c.fields.c1, 2.4e-4, 2.4e-4, 8));
  EXPECT_TRUE(closeTo(c.fields.c2, -2.4e-3, 2.4e-3, 8));
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(closeTo(c.fields.sAnalytic[i], 5.6e7, 5.6e7, 64)) << i + 1;
  EXPECT_TRUE(closeTo(c.fields.forceLeftAnalytic, 5600, 5600, 8));
  EXPECT_EQ(c.fields.forceRightAnalytic, c.fields.forceLeftAnalytic);
  // The numeric forces exceed 5600 by E A alpha Q dx^2 / (3k), which is 160 at dx 0.1.
  EXPECT_TRUE(closeTo(c.fields.forceLeftNumeric, 5760, 5760, 1e4));
  EXPECT_TRUE(closeTo(c.fields.forceRightNumeric, 5760, 5760, 1e4));
  // Node 1 keeps TL exactly, so its thermal part is zero and the stress must be the exact product,
  // not merely close to it.
  EXPECT_EQ(c.fields.sNumeric[0], c.fields.eNumeric[0] * 2e11) << "no thermal term at node 1";
}

TEST(ClosedForm, EndValuesAndConstantStressWhateverTheLength) {
  for (const double length : {2.0, 0.5, 1e-3, 1e3, -1.5}) {
    const double tl = 100, tr = 20, k = 50, q = 10000, alpha = 1.2e-5, modulus = 2e11, area = 1e-4;
    Case c(5, length, tl, tr, k, q, alpha, modulus, area);
    c.solveAll();
    // sigma = E alpha (3 (TL - TR) - Q L^2 / (2k)) / 6 for a bar of length L.
    const double stress = modulus * alpha * (3 * (tl - tr) - q * length * length / (2 * k)) / 6;
    SCOPED_TRACE(length);
    EXPECT_EQ(c.fields.tAnalytic[0], tl);
    // At x = 0 the formula's product with x vanishes and gives TL exactly. At x = L rounding need
    // not land on TR, so the right end is only checked to be close.
    EXPECT_TRUE(closeTo(c.fields.tAnalytic[4], tr, tr, 64));
    EXPECT_EQ(c.fields.uAnalytic[0], 0.0);
    EXPECT_EQ(c.fields.uAnalytic[4], 0.0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(closeTo(c.fields.sAnalytic[i], stress, std::fabs(stress) + 1e7, 1024)) << i + 1;
    EXPECT_TRUE(closeTo(c.fields.forceLeftAnalytic, stress * area, std::fabs(stress * area) + 1e3, 1024));
    EXPECT_EQ(c.fields.forceRightAnalytic, c.fields.forceLeftAnalytic);
  }
}

TEST(Strain, ThreeNodesLeaveTheMiddleUnstrained) {
  Case c(3, 1.0, 0, 100, 45, 500);
  c.solveAll();
  // The middle node's only neighbours are the two ends, both held at displacement 0, so its strain
  // must come out exactly 0.
  EXPECT_EQ(c.fields.eNumeric[1], 0.0);
}

TEST(Storage, ArraysNeedWhatTheRunPrescribes) {
  // Storage is 120 bytes per node with no fixed part. 2e9 nodes need 2.4e11 bytes, which is beyond
  // 32-bit range, so the size must be computed in 64 bits.
  EXPECT_EQ(runStorageBytes(1000), 120u * 1000u);
  EXPECT_EQ(runStorageBytes(2000000000), 120ull * 2000000000ull);
}

}  // namespace
}  // namespace zandovir
