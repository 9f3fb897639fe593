// The study's own computations: the nested grids, the errors of a grid against the
// closed form and their known size for the heated bar, the observed orders, and the
// texts of the table, of convergence.dat and of convergence.gnu.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "study/convergence.h"
#include "study/title_text.h"

namespace zandovir::study {
namespace {

// The heated bar of unit length: TL = 100, TR = 20, k = 50, Q = 10000, alpha = 1.2e-5,
// E = 2e11, A = 1e-4.
ProblemData heatedBar(std::int32_t n) {
  ProblemData data;
  data.nodeCount = n;
  data.length = 1.0;
  data.leftTemperature = 100.0;
  data.rightTemperature = 20.0;
  data.conductivity = 50.0;
  data.heatSource = 10000.0;
  data.expansionCoefficient = 1.2e-5;
  data.youngsModulus = 2e11;
  data.sectionArea = 1e-4;
  return data;
}

// True when actual rounds to expected at `digits` significant digits: within half a
// unit of expected's last kept digit.
::testing::AssertionResult agreeToDigits(double actual, double expected, int digits) {
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - (digits - 1));
  if (std::fabs(actual - expected) <= unit / 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << actual << " vs " << expected << std::defaultfloat << " ("
                                       << actual << " vs " << expected << ", " << digits << " digits)";
}

// --- Physics: the heated bar from 11 to 10241 nodes ------------------------------

class StudyHeatedBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::int32_t n : nestedNodeCounts(11, 10241)) grids_.push_back(studyGrid(heatedBar(11), n));
  }
  static std::vector<GridErrors> grids_;
};
std::vector<GridErrors> StudyHeatedBar::grids_;

TEST_F(StudyHeatedBar, TheGridsAreElevenToTenThousandTwoHundredFortyOneNodes) {
  ASSERT_EQ(grids_.size(), 11u);
  EXPECT_EQ(grids_.front().nodeCount, 11);
  EXPECT_EQ(grids_.back().nodeCount, 10241);
  for (const GridErrors& g : grids_) EXPECT_EQ(g.dx, 1.0 / (g.nodeCount - 1)) << g.nodeCount;
}

TEST_F(StudyHeatedBar, TheStrainErrorIsTheEndNodeTermToThreeSignificantDigits) {
  const ProblemData bar = heatedBar(11);
  for (const GridErrors& g : grids_) {
    const double endTerm = bar.expansionCoefficient * bar.heatSource * g.dx * g.dx / (3 * bar.conductivity);
    EXPECT_TRUE(agreeToDigits(g.strain, endTerm, 3)) << "n = " << g.nodeCount;
    EXPECT_TRUE(agreeToDigits(g.stress, endTerm * bar.youngsModulus, 3)) << "n = " << g.nodeCount;
    // The end forces carry the end stress error, A E alpha Q dx^2 / (3k); the right
    // one gathers more rounding from the sweeps.
    const double forceTerm = endTerm * bar.youngsModulus * bar.sectionArea;
    EXPECT_TRUE(agreeToDigits(g.forceLeft, forceTerm, 3)) << "n = " << g.nodeCount;
    EXPECT_TRUE(agreeToDigits(g.forceRight, forceTerm, 2)) << "n = " << g.nodeCount;
  }
}

TEST_F(StudyHeatedBar, TheStrainAndStressErrorsFallWithOrderTwo) {
  for (std::size_t k = 1; k < grids_.size(); ++k) {
    double order = 0.0;
    ASSERT_TRUE(observedOrder(grids_[k - 1].strain, grids_[k].strain, &order));
    EXPECT_NEAR(order, 2.0, 0.05) << "strain, n = " << grids_[k].nodeCount;
    ASSERT_TRUE(observedOrder(grids_[k - 1].stress, grids_[k].stress, &order));
    EXPECT_NEAR(order, 2.0, 0.05) << "stress, n = " << grids_[k].nodeCount;
  }
}

// The scheme is exact for the quadratic temperature and the cubic displacement: what
// remains is the rounding of the sweeps, which grows about linearly with n. The bound
// is 16 n units of the last place of the largest value; the scheme's own error would be
// Q dx^2 / (8k) on T, at least 50 times more on every grid here.
TEST_F(StudyHeatedBar, TheTemperatureAndDisplacementErrorsStayAtRoundingLevel) {
  const double largestT = 101.0;    // T = 100 + 20x - 100x^2 peaks at x = 0.1
  const double largestU = 1.25e-4;  // |u| peaks near x = 0.59
  for (const GridErrors& g : grids_) {
    const double n = g.nodeCount;
    EXPECT_LE(g.temperature, 16 * n * DBL_EPSILON * largestT) << "n = " << g.nodeCount;
    EXPECT_LE(g.displacement, 16 * n * DBL_EPSILON * largestU) << "n = " << g.nodeCount;
    EXPECT_LT(16 * n * DBL_EPSILON * largestT, 10000.0 * g.dx * g.dx / (8 * 50.0) / 50) << "the bound is meaningful";
  }
}

// --- Nested grids ----------------------------------------------------------------

struct GridsCase {
  const char* name;
  std::int32_t first;
  std::int32_t max;
  std::size_t count;
  std::int32_t last;
};

TEST(NestedNodeCounts, FromTheFilesGridUpToTheLimit) {
  const std::int32_t big = 1073741824;  // 2^30: its intervals doubled reach 2^31 - 1 exactly
  const GridsCase cases[] = {
      // name                    first        max                 count  last
      {"default from 3",         3,           kDefaultMaxNodes,   22,    kDefaultMaxNodes},
      {"just below 2^22 + 1",    3,           kDefaultMaxNodes - 1, 21,  2097153},
      {"heated bar to 10^4",     11,          10241,              11,    10241},
      {"limit between grids",    11,          10240,              10,    5121},
      {"limit below the file",   51,          4,                  1,     51},
      {"limit at the file",      51,          51,                 1,     51},
      {"one node: alone",        1,           100,                1,     1},
      {"largest 32-bit count",   big,         INT32_MAX,          2,     INT32_MAX},
      {"past 32 bits stops",     big + 1,     INT32_MAX,          1,     big + 1},
  };
  for (const GridsCase& c : cases) {
    const std::vector<std::int32_t> counts = nestedNodeCounts(c.first, c.max);
    ASSERT_EQ(counts.size(), c.count) << c.name;
    EXPECT_EQ(counts.front(), c.first) << c.name;
    EXPECT_EQ(counts.back(), c.last) << c.name;
    for (std::size_t k = 1; k < counts.size(); ++k) {
      EXPECT_EQ(std::int64_t{counts[k]} - 1, 2 * (std::int64_t{counts[k - 1]} - 1)) << c.name << " grid " << k;
    }
  }
}

// --- Errors and orders -----------------------------------------------------------

TEST(LargestDifference, TakesTheLargestMagnitudeAndKeepsNonNumbersVisible) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double a[] = {1.0, -2.0, 3.5, 0.0};
  const double b[] = {1.5, 2.0, 3.5, -0.0};
  EXPECT_EQ(largestDifference(a, b, 4), 4.0);
  EXPECT_EQ(largestDifference(a, b, 1), 0.5);
  EXPECT_EQ(largestDifference(a, b, 0), 0.0);
  const double huge[] = {1e308, 0.0};
  const double negHuge[] = {-1e308, 0.0};
  EXPECT_EQ(largestDifference(huge, negHuge, 2), inf) << "overflow gives infinity, not a failure";
  const double withNan[] = {1.0, nan, 5.0};
  const double zeros[] = {0.0, 0.0, 0.0};
  EXPECT_TRUE(std::isnan(largestDifference(withNan, zeros, 3)));
}

TEST(ObservedOrder, IsLog2OfTheRatioWhereBothErrorsArePositiveAndFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double coarse, fine;
    bool defined;
    double order;
  };
  const Row rows[] = {
      // coarse    fine      defined  order
      {4.0,        1.0,      true,    2.0},
      {1.0,        1.0,      true,    0.0},
      {1.0,        8.0,      true,    -3.0},
      {0x1p-1074,  0x1p-1074, true,   0.0},
      {0.0,        1.0,      false,   0.0},
      {1.0,        0.0,      false,   0.0},
      {0.0,        0.0,      false,   0.0},
      {inf,        1.0,      false,   0.0},
      {1.0,        nan,      false,   0.0},
  };
  for (const Row& r : rows) {
    double order = -99.0;
    EXPECT_EQ(observedOrder(r.coarse, r.fine, &order), r.defined) << r.coarse << " / " << r.fine;
    EXPECT_EQ(order, r.defined ? r.order : -99.0) << r.coarse << " / " << r.fine;
  }
}

TEST(SmallestStressError, FindsTheFirstSmallestAndSkipsNonNumbers) {
  std::vector<GridErrors> grids(4);
  const double stresses[] = {3.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0};
  for (std::size_t i = 0; i < grids.size(); ++i) grids[i].stress = stresses[i];
  EXPECT_EQ(smallestStressError(grids), 2);
  EXPECT_FALSE(risesAfter(grids, 2));
  grids[3].stress = 2.5;
  EXPECT_TRUE(risesAfter(grids, 2));
  EXPECT_EQ(smallestStressError({}), -1);
}

// --- Texts -----------------------------------------------------------------------

GridErrors sampleGrid() {
  GridErrors g;
  g.nodeCount = 21;
  g.dx = 0.05;
  g.temperature = 2.1316282072803006e-14;
  g.displacement = 0.0;
  g.strain = 2e-06;
  g.stress = 400000.0;
  g.forceLeft = 40.000000000000909;
  g.forceRight = std::numeric_limits<double>::infinity();
  return g;
}

TEST(DataFile, TheHeaderNamesTheColumnsAndEachLineIsPercentPoint6e) {
  char text[512];
  const std::size_t header = formatDataHeader(text, sizeof text);
  EXPECT_EQ(std::string(text, header),
            "# n dx error_T error_u error_e error_s error_force_left error_force_right");
  const std::size_t line = formatDataLine(sampleGrid(), text, sizeof text);
  EXPECT_EQ(std::string(text, line),
            "21 5.000000e-02 2.131628e-14 0.000000e+00 2.000000e-06 4.000000e+05 4.000000e+01 inf");
}

TEST(DataFile, ANarrowBufferCutsTheTextAndKeepsItTerminated) {
  char text[8];
  const std::size_t line = formatDataLine(sampleGrid(), text, sizeof text);
  EXPECT_EQ(line, 7u);
  EXPECT_EQ(std::string(text), "21 5.00");
}

TEST(Table, RowsLineUpUnderTheHeadings) {
  char header[512];
  char row[512];
  char first[512];
  const std::size_t headerLength = formatTableHeader(header, sizeof header);
  std::vector<GridErrors> grids{sampleGrid(), sampleGrid()};
  grids[0].displacement = 1e-10;  // then 0: no order, and no rounding floor on a field of size 0
  GridErrors& fine = grids[1];
  fine.nodeCount = 41;
  fine.dx = 0.025;
  fine.strain = 5e-07;
  fine.stress = 100000.0;
  fine.temperature = 0.0;
  fine.forceLeft = 10.0;
  const std::size_t rowLength = formatTableRow(grids, 1, row, sizeof row);
  const std::size_t firstLength = formatTableRow(grids, 0, first, sizeof first);
  const std::string h(header, headerLength);
  const std::string r(row, rowLength);
  ASSERT_EQ(h.size(), r.size()) << h << r;
  // Every heading ends in the column where its values end.
  for (std::size_t at = 1; at + 2 < h.size(); ++at) {
    // Words of one heading are one blank apart; headings at least two.
    const bool headingEnds = h[at] != ' ' && (h[at + 1] == '\n' || (h[at + 1] == ' ' && h[at + 2] == ' '));
    if (headingEnds) {
      EXPECT_NE(r[at], ' ') << "column ending at " << at << "\n" << h << r;
    }
  }
  EXPECT_NE(h.find("  order F left  order F right\n"), std::string::npos) << h;
  EXPECT_NE(r.find("        41  2.500000e-02"), std::string::npos) << r;
  EXPECT_EQ(r.substr(r.size() - 67), "        -        -    2.000    2.000          2.000              -\n")
      << "an order needs two positive errors";
  // The first row is the second's layout without its six orders.
  const std::size_t orders = 4 * 9 + 2 * 15;
  std::vector<GridErrors> twice{grids[0], grids[0]};
  char same[512];
  const std::string withOrders(same, formatTableRow(twice, 1, same, sizeof same));
  EXPECT_EQ(std::string(first, firstLength), withOrders.substr(0, withOrders.size() - 1 - orders) + "\n");
  EXPECT_NE(first[firstLength - 2], ' ') << "the first row has no orders and no trailing blanks";
}

// A grid whose six errors are `ulps` machine epsilons of magnitudes of 1000.
GridErrors gridAt(std::int32_t n, double ulps) {
  GridErrors g;
  g.nodeCount = n;
  g.dx = 1.0 / (n - 1);
  for (double* error : {&g.temperature, &g.displacement, &g.strain, &g.stress, &g.forceLeft, &g.forceRight}) {
    *error = ulps * DBL_EPSILON * 1000.0;
  }
  g.magnitude = {1000.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0};
  return g;
}

TEST(RoundingFloor, IsNSquaredMachineEpsilonsOfTheMagnitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::int32_t n;
    double ulps;        // the error in machine epsilons of the magnitude
    double magnitude;
    bool atFloor;
  };
  const Row rows[] = {
      // name                       n      ulps      magnitude  atFloor
      {"exact",                     3,     0.0,      1000.0,    true},
      {"n^2 exactly",               11,    121.0,    1000.0,    true},
      {"just above n^2",            11,    122.0,    1000.0,    false},
      {"grows with the grid",       1001,  1.0e6,    1000.0,    true},
      {"a field zero everywhere",   11,    0.0,      0.0,       true},
      {"an error on a zero field",  11,    1.0,      0.0,       false},
      {"no number",                 11,    nan,      1000.0,    false},
  };
  for (const Row& r : rows) {
    GridErrors g = gridAt(r.n, r.ulps);
    g.magnitude.strain = r.magnitude;
    g.strain = r.ulps * DBL_EPSILON * 1000.0;
    EXPECT_EQ(atRoundingFloor(g, Quantity::strain), r.atFloor) << r.name;
  }
}

// The word stands only where every grid up to the row's is at the floor: a field
// that leaves it keeps its numbers from there on.
TEST(Table, OrdersReadRoundingWhereEveryGridSoFarIsAtTheFloor) {
  std::vector<GridErrors> grids{gridAt(11, 100.0), gridAt(21, 400.0), gridAt(41, 1000.0), gridAt(81, 4000.0)};
  // T stays at the floor; u leaves it on the third grid; e is never at it.
  for (GridErrors& g : grids) g.strain = 1e-3 * g.dx * g.dx;
  grids[2].displacement = 1e-9;
  grids[3].displacement = 0.25e-9;
  char row[512];
  const std::string second(row, formatTableRow(grids, 1, row, sizeof row));
  const std::string fourth(row, formatTableRow(grids, 3, row, sizeof row));
  EXPECT_EQ(second.substr(10 + 7 * 14, 4 * 9), " rounding rounding    2.000 rounding") << second;
  EXPECT_EQ(fourth.substr(10 + 7 * 14, 4 * 9), " rounding    2.000    2.000 rounding") << fourth;
  EXPECT_EQ(fourth.substr(fourth.size() - 31), "       rounding       rounding\n") << fourth;
  const std::string third(row, formatTableRow(grids, 2, row, sizeof row));
  EXPECT_EQ(third.substr(10 + 7 * 14 + 9, 9), "   -3.493") << "u left the floor here: " << third;
}

TEST(Script, PlotsTheFourErrorsWithTheReferenceLineAndTheMark) {
  std::vector<GridErrors> grids{sampleGrid(), sampleGrid(), sampleGrid()};
  grids[1].nodeCount = 41;
  grids[1].dx = 0.025;
  grids[1].stress = 0.5;
  grids[2].nodeCount = 81;
  grids[2].dx = 0.0125;
  grids[2].stress = 7.0;
  const char title[] = "d'agua\tquente";
  char text[8192];
  const std::string script(text, formatScript(grids, title, sizeof title - 1, text, sizeof text));
  EXPECT_NE(script.find("set title 'd''agua quente: largest |numerical - closed form| over the nodes' noenhanced\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("set logscale xy\r\n"), std::string::npos);
  EXPECT_NE(script.find("set label 1 'smallest stress error, n = 41' at 0.025000000000000001, 0.5 point"),
            std::string::npos)
      << script;
  // Through the first grid's stress error: 400000 / 0.05^2.
  const std::size_t reference = script.find("reference(h) = ");
  ASSERT_NE(reference, std::string::npos) << script;
  EXPECT_NEAR(std::strtod(script.c_str() + reference + 15, nullptr), 1.6e8, 1e-6) << script;
  EXPECT_NE(script.find(" * h**2\r\n", reference), std::string::npos) << script;
  // Zero magnitudes: each error is divided by 1.
  for (const char* column : {"using 2:($3/1) ", "using 2:($4/1) ", "using 2:($5/1) ", "using 2:($6/1) ",
                             "reference(x) with lines"}) {
    EXPECT_NE(script.find(column), std::string::npos) << column;
  }
  EXPECT_EQ(script.find("plot 'convergence.dat'"), script.rfind("plot")) << "one plot command";
  EXPECT_EQ(script.substr(script.size() - 2), "\r\n");
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '\n') {
      EXPECT_EQ(script[at - 1], '\r') << "every record ends with CR LF";
    }
  }
}

// Each field over its largest magnitude on any grid: the points, the mark and the
// dx^2 line are relative errors, and the axis says so.
TEST(Script, PlotsRelativeErrors) {
  std::vector<GridErrors> grids{sampleGrid(), sampleGrid()};
  grids[0].magnitude = {100.0, 0x1p-13, 0.25, 5e7, 1.0, 1.0};
  grids[1].magnitude = {101.0, 0x1p-14, 0.125, 4e7, 1.0, 1.0};
  grids[1].dx = 0.025;
  grids[1].stress = 100000.0;
  char text[8192];
  const std::string script(text, formatScript(grids, "Bar", 3, text, sizeof text));
  for (const char* column : {"using 2:($3/101) ", "using 2:($4/0.0001220703125) ", "using 2:($5/0.25) ",
                             "using 2:($6/50000000) "}) {
    EXPECT_NE(script.find(column), std::string::npos) << column << "\n" << script;
  }
  EXPECT_NE(script.find("set ylabel 'error / largest |closed form| of the field (dimensionless)'\r\n"),
            std::string::npos) << script;
  EXPECT_NE(script.find("set label 1 'smallest stress error, n = 21' at 0.025000000000000001, 0.002 point"),
            std::string::npos) << script;
  const std::size_t reference = script.find("reference(h) = ");
  ASSERT_NE(reference, std::string::npos) << script;
  EXPECT_NEAR(std::strtod(script.c_str() + reference + 15, nullptr), 400000.0 / 5e7 / (0.05 * 0.05), 1e-12);
}

TEST(Script, NoReferenceLineOrMarkWithoutAPositiveStressError) {
  std::vector<GridErrors> grids{sampleGrid()};
  grids[0].stress = 0.0;
  char text[8192];
  const std::string script(text, formatScript(grids, "", 0, text, sizeof text));
  EXPECT_EQ(script.find("reference"), std::string::npos) << script;
  EXPECT_EQ(script.find("set label"), std::string::npos) << script;
  EXPECT_NE(script.find("set title 'largest |numerical"), std::string::npos) << script;
}

TEST(Title, ControlBytesBecomeBlanksAndEverythingElseStays) {
  const char title[] = "a\x1b[2Jb\tc\x7f\xe7\xe3o'";
  char shown[sizeof title] = {};
  EXPECT_EQ(printableTitle(title, sizeof title - 1, shown), sizeof title - 1);
  EXPECT_EQ(std::string(shown, sizeof title - 1), "a [2Jb c \xe7\xe3o'");
}

TEST(NodeLimit, DecimalDigitsFromThreeTo2147483647) {
  struct Row {
    const char* text;
    bool accepted;
    std::int32_t value;
  };
  const Row rows[] = {
      // text           accepted  value
      {"3",             true,     3},
      {"4194305",       true,     4194305},
      {"2147483647",    true,     INT32_MAX},
      {"0003",          true,     3},
      {"2",             false,    0},
      {"0",             false,    0},
      {"2147483648",    false,    0},
      {"99999999999999999999", false, 0},
      {"",              false,    0},
      {"-5",            false,    0},
      {"+5",            false,    0},
      {"1e6",           false,    0},
      {"100 ",          false,    0},
  };
  for (const Row& r : rows) {
    std::int32_t value = -1;
    EXPECT_EQ(parseNodeLimit(r.text, &value), r.accepted) << '"' << r.text << '"';
    EXPECT_EQ(value, r.accepted ? r.value : -1) << '"' << r.text << '"';
  }
  std::int32_t value = -1;
  EXPECT_FALSE(parseNodeLimit(nullptr, &value));
}

}  // namespace
}  // namespace zandovir::study
