// Whole runs compared byte for byte with expected files. The expected files come
// from fixtures/make_expected.py, an independent implementation of the output rules,
// and were checked by hand: sizes 752 + 296n and 74n, the headings and column
// positions, the closed-form stress 5.6e7 and the forces 5600 and 5760 of the heated bar.
// The cases under lengths/ are bars of 0.5, 2.5, 1e-3, 1e3 and -1.5 (a length no bar
// has, still computed as given): their last coordinate is the length and their
// closed form that of the bar given.
// The case "example" is the bundled case of examples/, run from those very files;
// by hand: T 100.75 at x = 0.05 and 85 at x = 0.5, the forces 5600, the plot
// scripts 133 bytes longer than their six user records. The case "apostrophes" has
// four apostrophes in its title: its plot scripts are 137 bytes longer than their
// six user records, one byte for each apostrophe doubled.
#include <gtest/gtest.h>

#include <string>

#include "support/case_folder.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

struct FixtureCase {
  const char* folder;  // under fixtures/: its expected/ files
  const char* input;   // the case's files, from the source folder
  const char* clock;   // arguments of the fixed-clock program
};

const fs::path kFixtures = sourceFolder() / "tests/e2e/fixtures";
const char kLengthClock[] = "2026 12 13 8 5 0";

class Fixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixtures, EveryOutputFileIsByteExact) {
  const FixtureCase& c = GetParam();
  const fs::path expected = kFixtures / c.folder / "expected";
  const fs::path input = sourceFolder() / c.input;
  Scratch s;
  s.putAllOf(input);
  // Stale tables of an earlier, longer run must not survive.
  s.put("T.dat", std::string(74 * 200, 'x'));
  const RunResult r = s.run(fixedClockBinary(), c.clock);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const char* name : {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat", "T.gnu", "u.gnu", "e.gnu", "s.gnu"}) {
    SCOPED_TRACE(name);
    EXPECT_BYTES_EQ(readFile(expected / name), s.get(name));
  }
  EXPECT_EQ(s.get("dados.ent"), readFile(input / "dados.ent")) << "the data file is only read";
}

INSTANTIATE_TEST_SUITE_P(Cases, Fixtures,
                         ::testing::Values(FixtureCase{"example", "examples", "2026 12 11 9 30 15"},
                                           FixtureCase{"test_bar", "tests/e2e/fixtures/test_bar/input", "2024 3 5 9 7 3"},
                                           FixtureCase{"heated_bar", "tests/e2e/fixtures/heated_bar/input", "2024 11 15 14 35 42"},
                                           FixtureCase{"long_bar", "tests/e2e/fixtures/long_bar/input", "2025 6 30 10 10 5"},
                                           // Bars of other lengths: their closed form is that of the bar given.
                                           FixtureCase{"lengths/half", "tests/e2e/fixtures/lengths/half/input", kLengthClock},
                                           FixtureCase{"lengths/two_and_a_half", "tests/e2e/fixtures/lengths/two_and_a_half/input", kLengthClock},
                                           FixtureCase{"lengths/one_millimetre", "tests/e2e/fixtures/lengths/one_millimetre/input", kLengthClock},
                                           FixtureCase{"lengths/one_kilometre", "tests/e2e/fixtures/lengths/one_kilometre/input", kLengthClock},
                                           FixtureCase{"lengths/negative", "tests/e2e/fixtures/lengths/negative/input", kLengthClock},
                                           // A title with apostrophes, a backquote and a try at system:
                                           // doubled in the plot scripts, as it stands in the report.
                                           FixtureCase{"apostrophes", "tests/e2e/fixtures/apostrophes/input", "2026 12 13 6 0 0"}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.folder;
                           for (char& c : name) c = c == '/' ? '_' : c;
                           return name;
                         });

TEST(Fixtures, RepeatedRunsDoNotGrowThePlotScripts) {
  const fs::path fixture = kFixtures / "heated_bar";
  Scratch s;
  s.putAllOf(fixture / "input");
  for (int run = 0; run < 3; ++run) ASSERT_EQ(s.run(fixedClockBinary(), "2024 11 15 14 35 42").status, 0);
  EXPECT_BYTES_EQ(readFile(fixture / "expected" / "T.gnu"), s.get("T.gnu"));
}

TEST(Fixtures, ClockNotAvailable) {
  const fs::path fixture = kFixtures / "heated_bar";
  Scratch s;
  s.putAllOf(fixture / "input");
  ASSERT_EQ(s.run(fixedClockBinary(), "none").status, 0);
  const std::string report = s.get("saida.txt");
  EXPECT_EQ(report.rfind("\r\n     Caso e Dia = Barra aquecida (-2/-2/-214)  ", 0), 0u);
  EXPECT_NE(report.find("     Hora = -2:-2:-2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zandovir::e2e
