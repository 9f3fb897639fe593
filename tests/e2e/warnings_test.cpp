// What a run says before a number can be believed: a value a comma cut short, a
// data file saved with a byte-order mark, --strict's refusal with nothing touched,
// what a failure leaves of the files, and the progress of a long run on a terminal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

const char kClock[] = "2024 11 15 14 35 42";

// Earlier outputs a refused run must leave as they are.
void putEarlierOutputs(const Scratch& s) {
  for (const std::string& name : kRunOutputs) s.put(name, "an earlier run's " + name + "\r\n");
}

struct CommaCase {
  const char* name;
  std::string data;   // dados.ent as the user wrote it
  std::string taken;  // the same case with the value the reader takes
  std::string warning;  // the warning's words; empty: no warning
  int status;           // of both runs
};

void PrintTo(const CommaCase& c, std::ostream* out) { *out << c.name; }

class Commas : public ::testing::TestWithParam<CommaCase> {};

const std::vector<CommaCase> kCommaCases = {
    {"LengthTwoComaFive", dataFile("11", "2,5"), dataFile("11", "2"),
     "warning: line 2 of dados.ent reads \"2,5\": the bar length L is taken as 2; a comma ends a value, so write 2.5",
     0},
    {"ConductivityFiftyCommaFive", dataFile("11", "1", "0", "100", "50,5 condutividade"), dataFile("11", "1", "0", "100", "50"),
     "warning: line 5 of dados.ent reads \"50,5 condutividade\": the thermal conductivity k is taken as 50; a comma "
     "ends a value, so write 50.5",
     0},
    {"ConductivityZeroCommaFive", dataFile("11", "1", "0", "100", "0,5", "5"), dataFile("11", "1", "0", "100", "0", "5"),
     "warning: line 5 of dados.ent reads \"0,5\": the thermal conductivity k is taken as 0; a comma ends a value, so "
     "write 0.5",
     1},
    {"NodeCountTwentyOneCommaFive", dataFile("21,5"), dataFile("21"),
     "warning: line 1 of dados.ent reads \"21,5\": the number of grid points is taken as 21; a comma ends a value, "
     "and the number of grid points is a whole number",
     0},
    {"ExponentAfterTheComma", "11\r\n1\r\n0\r\n100\r\n45\r\n0\r\n1,2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n",
     "11\r\n1\r\n0\r\n100\r\n45\r\n0\r\n1\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n",
     "warning: line 7 of dados.ent reads \"1,2E-5\": the thermal expansion coefficient is taken as 1; a comma ends "
     "a value, so write 1.2E-5",
     0},
    {"CommaBlankLabel", dataFile("11", "1", "0", "100", "45.0, condutividade"), dataFile("11", "1", "0", "100", "45.0"),
     "", 0},
    {"CommaInTheTitle", dataFile("11", "1", "0", "100", "45", "0", "Caso,2"), dataFile("11", "1", "0", "100", "45", "0", "Caso"),
     "", 0},
    {"CommaInAQuotedTitle", dataFile("11", "1", "0", "100", "45", "0", "'Caso 2,5'"),
     dataFile("11", "1", "0", "100", "45", "0", "'Caso 2,5'"), "", 0},
};

// The run tells the value taken, and its files are those of a run given that value.
TEST_P(Commas, AreToldAndTheFilesAreThoseOfTheValueTaken) {
  const CommaCase& c = GetParam();
  Scratch written;
  written.put("dados.ent", c.data);
  putScripts(written);
  const RunResult r = written.run(fixedClockBinary(), std::string(kClock) + " --batch");
  Scratch meant;
  meant.put("dados.ent", c.taken);
  putScripts(meant);
  const RunResult reference = meant.run(fixedClockBinary(), std::string(kClock) + " --batch");
  EXPECT_EQ(r.status, c.status) << r.errors;
  EXPECT_EQ(reference.status, c.status) << reference.errors;
  if (c.warning.empty()) {
    EXPECT_EQ(r.errors, reference.errors);
  } else {
    // Told once, first, before the report of a failure.
    const std::string line = "zandovir_fixed_clock: " + c.warning + "\n";
    EXPECT_EQ(r.errors.find(line), 0u) << r.errors;
    EXPECT_EQ(r.errors.find(line, 1), std::string::npos) << r.errors;
  }
  std::map<std::string, std::string> files = filesOf(written);
  std::map<std::string, std::string> expected = filesOf(meant);
  files.erase("dados.ent");
  expected.erase("dados.ent");
  ASSERT_EQ(files.size(), expected.size());
  for (const auto& [name, bytes] : expected) EXPECT_BYTES_EQ(bytes, files[name]);
}

// --strict refuses a run with a warning before any file is touched; without one it runs.
TEST_P(Commas, StrictRefusesAWarningWithNothingTouched) {
  const CommaCase& c = GetParam();
  Scratch s;
  s.put("dados.ent", c.data);
  putScripts(s);
  putEarlierOutputs(s);
  const std::map<std::string, std::string> before = filesOf(s);
  const RunResult r = s.run(programBinary(), "--batch --strict");
  if (c.warning.empty()) {
    EXPECT_EQ(r.status, c.status) << r.errors;
    return;
  }
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_EQ(r.errors, "zandovir: " + c.warning +
                          "\nzandovir: --strict: the run stops for the warning above; no file was written\n");
  EXPECT_EQ(filesOf(s), before);
  EXPECT_FALSE(s.has("T.png"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Commas, ::testing::ValuesIn(kCommaCases),
                         [](const ::testing::TestParamInfo<CommaCase>& info) { return std::string(info.param.name); });

TEST(Strict, TheStudyRefusesAWarningToo) {
  Scratch s;
  s.put("dados.ent", dataFile("5", "2,5"));
  const std::map<std::string, std::string> before = filesOf(s);
  const RunResult r = s.run(ZANDOVIR_STUDY_BINARY, "--batch --strict --max-nodes 9");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_NE(r.errors.find("reads \"2,5\": the bar length L is taken as 2"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("--strict"), std::string::npos) << r.errors;
  EXPECT_EQ(filesOf(s), before);
  EXPECT_EQ(r.output, "");
}

TEST(Strict, ALineAddedAboveTheTitleIsAWarningItRefuses) {
  Scratch s;
  s.put("dados.ent", "11\r\n1.0\r\n2.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n");
  putScripts(s);
  const std::map<std::string, std::string> before = filesOf(s);
  const RunResult r = s.run(programBinary(), "--batch --strict");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_NE(r.errors.find("line 11 was not read"), std::string::npos) << r.errors;
  EXPECT_EQ(filesOf(s), before);
}

TEST(ByteOrderMark, TheReportSaysHowToSaveTheFile) {
  Scratch s;
  s.put("dados.ent", "\xEF\xBB\xBF" + dataFile("21"));
  putScripts(s);
  const RunResult r = s.run(programBinary(), "--batch");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "run-time error\nF6101: READ() - \"\\xEF\\xBB\\xBF21\" is not an integer (number of grid points, line 1 of "
            "dados.ent); the file begins with a byte-order mark, which its editor wrote: save it as plain text "
            "(ANSI), without a byte-order mark\n");
}

// A good run, then a failure: the report names the tables the failure did not
// reach, with the time they were written, and leaves them as they were.
TEST(Leftovers, AFailureAfterAGoodRunNamesTheOlderTables) {
  Scratch s;
  s.put("dados.ent", dataFile("11"));
  putScripts(s);
  ASSERT_EQ(s.run(programBinary(), "--batch").status, 0);
  ASSERT_TRUE(shellSucceeds("cd " + shellQuote(s.dir.string()) +
                            " && touch -d '2026-12-12 21:40:05' saida.txt T.dat u.dat e.dat s.dat"));
  const std::map<std::string, std::string> good = filesOf(s);
  s.put("dados.ent", dataFile("11", "1", "0", "100", "0", "5"));
  const RunResult r = s.run(programBinary(), "--batch");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "run-time error\nM6103: MATH\n- floating-point error: divide by zero\n"
            "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent)\n"
            "saida.txt is cut short by this failure; T.dat, u.dat, e.dat and s.dat are left from an earlier run "
            "(12/12/2026 21:40)\n");
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) {
    EXPECT_EQ(s.get(table), good.at(table)) << table << " is not touched";
  }
  EXPECT_EQ(s.get("saida.txt").size(), 156u);
}

TEST(Leftovers, TablesOfDifferentTimesAreNamedEachWithItsOwn) {
  Scratch s;
  s.put("dados.ent", dataFile("11"));
  putScripts(s);
  ASSERT_EQ(s.run(programBinary(), "--batch").status, 0);
  ASSERT_TRUE(shellSucceeds("cd " + shellQuote(s.dir.string()) +
                            " && touch -d '2026-12-12 21:40' e.dat && touch -d '2026-12-01 08:05' s.dat && rm u.dat"));
  s.put("u.gnu", "only\r\nfive\r\nlines\r\nof\r\nit\r\n");
  const RunResult r = s.run(programBinary(), "--batch");
  EXPECT_EQ(r.status, 1);
  const std::string line = "\nsaida.txt is cut short by this failure; e.dat (12/12/2026 21:40) and s.dat (01/12/2026 "
                           "08:05) are left from earlier runs\n";
  EXPECT_NE(r.errors.find(line), std::string::npos) << r.errors;
}

// The terminal program on a pseudo-terminal; `clock` sets its environment (a
// stand-in clock).
std::string programIn(const Scratch& s, const std::string& words, const std::string& clock = "") {
  return "cd " + shellQuote(s.dir.string()) + " && PATH=" + shellQuote(s.bin.string()) + ":\"$PATH\" exec env " +
         clock + " " + shellQuote(programBinary()) + " " + words;
}

// A clock whose every monotonic reading is a tenth of a second after the one
// before: the run seems to last long from its first rows on.
std::string slowClock() {
  return "ZANDOVIR_CLOCK_SECONDS=1765000000 ZANDOVIR_CLOCK_STEP_MS=100 LD_PRELOAD=" + shellQuote(ZANDOVIR_CLOCK_SHIM) +
         " ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\"";
}

// A run that works over a second shows which table it writes and how far it is,
// and takes the line away at the end of each table.
TEST(Progress, ALongRunOnATerminalShowsItsProgressAndErasesIt) {
  Scratch s;
  s.put("dados.ent", dataFile("200001"));
  putScripts(s);
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "", slowClock())));
  const std::size_t shown = waitForText(pty.session, "writing T.dat: ", 120);
  ASSERT_NE(shown, std::string::npos) << pty.session.screen;
  ASSERT_TRUE(waitForEnd(pty.session, 120)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 0) << pty.session.screen;
  const std::string& screen = pty.session.screen;
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) {
    const std::size_t line = screen.find(std::string("writing ") + table + ": ");
    ASSERT_NE(line, std::string::npos) << table << ": " << screen;
    const std::size_t percent = screen.find('%', line);
    ASSERT_NE(percent, std::string::npos);
    const std::string number = screen.substr(line + 15, percent - line - 15);
    EXPECT_FALSE(number.empty()) << number;
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  }
  // The last line is taken away before "Finished".
  const std::size_t last = screen.rfind("writing ");
  const std::size_t erased = screen.find("\r\033[K", last);
  ASSERT_NE(erased, std::string::npos) << screen.substr(last);
  EXPECT_LT(erased, screen.find("Finished", last)) << screen.substr(last);
  EXPECT_EQ(s.get("T.dat").size(), 74u * 200001u);
}

TEST(Progress, NoneInARunForScripts) {
  Scratch s;
  s.put("dados.ent", dataFile("200001"));
  putScripts(s);
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "--batch", slowClock())));
  ASSERT_TRUE(waitForEnd(pty.session, 120)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 0) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("writing "), std::string::npos) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("\033[K"), std::string::npos) << pty.session.screen;
}

TEST(Progress, NoneWhereStandardErrorIsNoTerminal) {
  Scratch s;
  s.put("dados.ent", dataFile("200001"));
  putScripts(s);
  const RunResult r = s.run(programBinary(), "", slowClock());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
}

// On a terminal the warnings come again in one block at the end, after the viewers.
TEST(Notices, ATerminalShowsTheWarningsAgainAtTheEnd) {
  Scratch s;
  s.put("dados.ent", dataFile("11", "2,5"));
  putScripts(s);
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "")));
  ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 0);
  const std::string& screen = pty.session.screen;
  const std::string warning = "warning: line 2 of dados.ent reads \"2,5\": the bar length L is taken as 2";
  const std::size_t first = screen.find(warning);
  const std::size_t block = screen.find("zandovir: the notice of this run, once more:\r\n  " + warning);
  ASSERT_NE(first, std::string::npos) << screen;
  ASSERT_NE(block, std::string::npos) << screen;
  EXPECT_LT(first, block);
  EXPECT_LT(block, screen.find("Finished")) << screen;
}

TEST(Notices, AFailureOnATerminalShowsThemAgainBeforeItsReport) {
  Scratch s;
  s.put("dados.ent", dataFile("11", "1", "0", "100", "0,5", "5"));
  putScripts(s);
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "")));
  const std::size_t ok = waitForText(pty.session, "[OK]");
  ASSERT_NE(ok, std::string::npos) << pty.session.screen;
  typeText(pty.session, "\r");
  ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 1);
  const std::string& screen = pty.session.screen;
  const std::size_t block = screen.find("the notice of this run, once more:\r\n  warning: line 5 of dados.ent reads");
  ASSERT_NE(block, std::string::npos) << screen;
  EXPECT_LT(block, screen.find("run-time error", block)) << screen;
}

}  // namespace
}  // namespace zandovir::e2e
