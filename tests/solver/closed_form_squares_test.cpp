// The squares of the closed form are taken in one pass with the traps off; an
// error of the power routine must still be reported at the node and the step where
// the scheme takes that square, and only when no trapped fault comes before it.
// Each case runs the closed form on a hand-made grid in a child process with the
// run's arithmetic set up, and reads the box the child shows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "solver/fields.h"
#include "support/test_seed.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

struct Constants {
  double tl, tr, k, q, alpha;
};

// Closed form over the coordinates xs, whose arrays live as long as the object.
struct ClosedFormRun {
  ProblemData data;
  SolutionFields fields;
  std::vector<std::vector<double>> arrays;

  ClosedFormRun(const std::vector<double>& xs, const Constants& c, double length = 1.0) {
    data.nodeCount = static_cast<std::int32_t>(xs.size());
    data.length = length;
    data.leftTemperature = c.tl;
    data.rightTemperature = c.tr;
    data.conductivity = c.k;
    data.heatSource = c.q;
    data.expansionCoefficient = c.alpha;
    data.youngsModulus = 2e11;
    data.sectionArea = 1e-4;
    arrays.assign(5, std::vector<double>(xs.size(), 0.0));
    arrays[0] = xs;
    fields.x = arrays[0];
    fields.tAnalytic = arrays[1];
    fields.uAnalytic = arrays[2];
    fields.eAnalytic = arrays[3];
    fields.sAnalytic = arrays[4];
  }
};

// Sets up the run's arithmetic (traps on) and computes the closed form; a fault
// ends the child with its box on the error stream.
void closedFormWithTraps(const std::vector<double>& xs, const Constants& c) {
  ClosedFormRun run(xs, c);
  setUpRunArithmetic();
  auto closedForm = [&run] { computeClosedForm(run.data, run.fields); };
  reportingTraps(closedForm);
  std::fputs("no report\n", stderr);
  std::exit(0);
}

struct OrderCase {
  const char* name;
  std::vector<double> xs;
  Constants constants;
  const char* box;  // the report expected, as a pattern of the error stream
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

// The constants: an ordinary bar, and one without a source (whose temperature stays
// finite where the square overflows); a huge source, whose temperature overflows at
// x = -1e100 (where the square 1e200 is still fine); a huge c1 without a source,
// whose displacement and stress overflow while the temperature stays finite.
const Constants kOrdinary{100, 20, 50, 1e4, 1.2e-5};
const Constants kNoSource{100, 20, 50, 0, 1.2e-5};
const Constants kHugeSource{0, 0, 1, 1e300, 1e-5};
const Constants kHugeSlope{0, 1e308, 1, 0, 1};

const char kUnderflow[] = "M6204: MATH\n- \\*\\*: UNDERFLOW error";
const char kPowOverflow[] = "M6203: MATH\n- \\*\\*: OVERFLOW error";
const char kTrapOverflow[] = "M6104: MATH\n- floating-point error: overflow";

class SquareErrorOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SquareErrorOrder, TheReportIsTheOneTheSchemeMeetsFirst) {
  const OrderCase& c = GetParam();
  EXPECT_EXIT(closedFormWithTraps(c.xs, c.constants), ::testing::ExitedWithCode(c.box == nullptr ? 0 : 1),
              c.box == nullptr ? "no report" : c.box);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareErrorOrder,
    ::testing::Values(
        //        name                                            grid                    constants    report
        OrderCase{"NoErrorNoReport",                              {0.0, 0.5, 1.0},        kOrdinary,   nullptr},
        OrderCase{"ASquareThatUnderflows",                        {0.0, 1e-200, 1.0},     kOrdinary,   kUnderflow},
        OrderCase{"ASquareThatOverflows",                         {0.0, 0.5, 1e160},      kNoSource,   kPowOverflow},
        OrderCase{"ATrapWithoutAnySquareError",                   {0.5, 0.5},             kHugeSlope,  kTrapOverflow},
        OrderCase{"ALaterSquareErrorWaitsForAnEarlierTrap",       {0.0, -1e100, 1e-200},  kHugeSource, kTrapOverflow},
        OrderCase{"AnEarlierSquareErrorComesBeforeALaterTrap",    {0.0, 1e-200, -1e100},  kHugeSource, kUnderflow},
        OrderCase{"TheTemperatureOfANodeComesBeforeItsSquare",    {-1e200, 0.5},          kHugeSource, kTrapOverflow},
        OrderCase{"TheSquareOfANodeComesBeforeItsDisplacement",   {1e-200, 0.5},          kHugeSlope,  kUnderflow},
        OrderCase{"TheStressOfANodeComesBeforeTheNextSquare",     {0.5, 1e-200},          kHugeSlope,  kTrapOverflow}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Without errors the one-pass squares give the same bits as the power routine taken
// node by node: every field is compared with the scheme evaluated here directly, for
// a unit bar and for bars of other lengths.
TEST(ClosedFormSquares, OnePassGivesTheBitsOfThePowerRoutineNodeByNode) {
  const std::uint64_t seed = test::testSeed(0x5eed0014u);
  std::mt19937_64 random(seed);
  std::vector<double> xs(4000);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Coordinates of every size a grid gives, and some beyond the unit bar.
    xs[i] = std::ldexp(static_cast<double>(random() >> 11), -53 - static_cast<int>(random() % 60)) *
            (i % 7 == 0 ? 3.0 : 1.0);
  }
  const Constants c = kOrdinary;
  for (const double length : {1.0, 2.5, 0x1.8p-3, -1.5}) {
    ClosedFormRun run(xs, c, length);
    computeClosedForm(run.data, run.fields);
    const double lengthSquared = std::pow(length, 2.0);
    const double c1 = (((c.q * length) / (c.k * 2)) + ((c.tr - c.tl) / length)) * c.alpha;
    const double c2 = -((c.alpha * c.q) / c.k);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const double x = xs[i];
      const double square = std::pow(x, 2.0);
      const double ta = (((((length - x) * c.q) / (c.k * 2)) + ((c.tr - c.tl) / length)) * x) + c.tl;
      const double ua = ((((square - lengthSquared) * c2) + (((x - length) * c1) * 3)) * x) / 6;
      const double ea = ((((square * 3) - lengthSquared) * c2) + ((((x * 2) - length) * c1) * 3)) / 6;
      const double sa = (ea - ((ta - c.tl) * c.alpha)) * 2e11;
      const std::string where = test::seedNote(seed) + " length " + std::to_string(length) + " node " +
                                std::to_string(i + 1);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(run.fields.tAnalytic[i]), std::bit_cast<std::uint64_t>(ta)) << where;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(run.fields.uAnalytic[i]), std::bit_cast<std::uint64_t>(ua)) << where;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(run.fields.eAnalytic[i]), std::bit_cast<std::uint64_t>(ea)) << where;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(run.fields.sAnalytic[i]), std::bit_cast<std::uint64_t>(sa)) << where;
    }
  }
}

}  // namespace
}  // namespace zandovir
