// The built program, run as a user runs it, in a scratch folder.
#include <gtest/gtest.h>

#include <vector>

#include "support/case_folder.h"
#include "support/run_failure_cases.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

// A full run on 51 nodes with a CRLF data file. The report is 752 bytes plus 296 per node (752 +
// 296 × 51 = 15848), and each table is 74 bytes per node (3774).
TEST(Run, NormalRunWritesEveryFileAndLaunchesTheSixCommandsInOrder) {
  Scratch s;
  // Words after a value on its line, such as "pontos" or ", condutividade", are not read as
  // values. The ten values end with the quoted title.
  s.put("dados.ent", "51 pontos\r\n1.0\r\n0\r\n1.0D2\r\n45.0, condutividade\r\n0.0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n"
                     "'Barra de teste'\r\n");
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "") << "nothing is printed on a run without a terminal";
  EXPECT_EQ(r.output, "");
  // Each line records one command passed to the fake scripts: the editor first, then the four plot
  // scripts in table order, then the report.
  EXPECT_EQ(r.launches,
            "notepad dados.ent\nwgnuplot T.gnu\nwgnuplot u.gnu\nwgnuplot e.gnu\nwgnuplot s.gnu\nnotepad saida.txt\n");
  EXPECT_EQ(s.get("saida.txt").size(), 752u + 296u * 51u);
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) EXPECT_EQ(s.get(table).size(), 74u * 51u) << table;
  for (const char* field : {"T", "u", "e", "s"}) {
    const std::string script = s.get(std::string(field) + ".gnu");
    const std::string user = sixUserRecords(std::string(field) + ".dat");
    // A refreshed script keeps the six user records unchanged and appends the program's own lines
    // after them.
    ASSERT_EQ(script.substr(0, user.size()), user) << field;
    const std::string tail = script.substr(user.size());
    // The appended part is a 123-byte title line, CRLF, "replot" and CRLF, which makes 133 bytes.
    ASSERT_EQ(tail.size(), 123u + 2u + 6u + 2u) << field;
    // The title is written without its quotes and followed by a space.
    EXPECT_EQ(tail.substr(0, 26), "set title 'Barra de teste ");
    EXPECT_EQ(tail.substr(123), "\r\nreplot\r\n");
  }
  // The rows of the report are the rows of the tables.
  const std::string report = s.get("saida.txt");
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) {
    // Each table must appear in the report as one unbroken run of bytes.
    EXPECT_NE(report.find(s.get(table)), std::string::npos) << table;
  }
}

TEST(Run, TheEditorRunsBeforeTheDataAreRead) {
  Scratch s;
  s.put("dados.ent", dataFile("3", "1.0", "0", "100", "45", "0"));
  putScripts(s);
  // The fake editor changes the node count; the run must use the saved value.
  writeFile(s.bin / "edit.sh", "sed -i 's/^3\\r$/7\\r/' dados.ent\n");
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(s.get("T.dat").size(), 74u * 7u);
}

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithTheirReportExitStatusOneAndTheFilesLeft) {
  const FailureCase& c = GetParam();
  // Under ulimit -v an AddressSanitizer build cannot even start, so these cases are skipped rather
  // than failed.
  if (c.prefix.find("ulimit -v") != std::string::npos && builtWithAddressSanitizer()) {
    GTEST_SKIP() << "an AddressSanitizer build cannot start under ulimit -v";
  }
  Scratch s;
  // A data field of "-" means the case has no dados.ent at all.
  if (c.data != "-") s.put("dados.ent", c.data);
  if (c.scripts) putScripts(s);
  // The case's prefix is placed in front of the program on the command line.
  const RunResult r = s.run(programBinary(), "", c.prefix);
  EXPECT_EQ(r.status, 1);
  // Standard error must be exactly the "run-time error" line followed by the case's box text, with
  // nothing before or after.
  EXPECT_EQ(r.errors, std::string("run-time error\n") + c.box + "\n");
  for (const std::string& name : c.present) EXPECT_TRUE(s.has(name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(s.has(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::ValuesIn(runFailureCases()),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A single node ends with status 1 after only the 156-byte header of the report is written.
TEST(Run, OneNodeLeavesTheReportWithItsHeaderOnly) {
  Scratch s;
  s.put("dados.ent", dataFile("1", "1", "0", "100", "45", "0"));
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(s.get("saida.txt").size(), 156u);
}

struct NoticeCase {
  const char* name;
  std::string data;    // dados.ent
  // Each notice case expects exactly this text on standard error. An empty string means no notice
  // at all.
  const char* errors;  // standard error of the run, which still ends with status 0
};

// Gives gtest the case name to print in place of the raw bytes of the struct.
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class Notices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(Notices, NameTheValueAndItsLineAndTheRunGoesOn) {
  const NoticeCase& c = GetParam();
  Scratch s;
  s.put("dados.ent", c.data);
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, c.errors);
  // With 11 nodes, each case still writes all 11 rows (814 bytes).
  EXPECT_EQ(s.get("T.dat").size(), 11u * 74u);
  EXPECT_EQ(r.launches,
            "notepad dados.ent\nwgnuplot T.gnu\nwgnuplot u.gnu\nwgnuplot e.gnu\nwgnuplot s.gnu\nnotepad saida.txt\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Notices,
    ::testing::Values(
        NoticeCase{"NothingToSay", dataFile("11", "2.5", "0", "100", "45", "0") + "\r\n  \r\n", ""},
        NoticeCase{"ALineAddedAboveTheTitle",
                   "11\r\n1.0\r\n2.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n",
                   "zandovir: dados.ent: line 11 was not read: the ten values end with the title on line 10, so a "
                   "line was probably added above it\n"},
        NoticeCase{"BlankLinesAreNotValues", "\r\n11\r\n\r\n1.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1e-4\r\n"
                   "'Caso'\r\n\r\nremark\r\n",
                   "zandovir: dados.ent: line 14 was not read: the ten values end with the title on line 12, so a "
                   "line was probably added above it\n"},
        NoticeCase{"ANegativeLength", dataFile("11", "-2.0", "0", "100", "45", "10"),
                   "zandovir: warning: the bar length L is -2.0 (line 2 of dados.ent); a bar's length is not "
                   "negative, so the results describe no real bar; the run goes on\n"},
        NoticeCase{"ANegativeConductivity", dataFile("11", "1", "0", "100", "-45", "10"),
                   "zandovir: warning: the thermal conductivity k is -45 (line 5 of dados.ent); a conductivity is "
                   "not negative, so the results describe no real bar; the run goes on\n"},
        NoticeCase{"NoModulusAndANegativeArea",
                   "11\r\n1\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n0.0\r\n-1e-4 m2\r\n'Caso'\r\n",
                   "zandovir: warning: the Young's modulus E is 0.0 (line 8 of dados.ent); a Young's modulus is "
                   "positive, so the results describe no real bar; the run goes on\n"
                   "zandovir: warning: the cross-section area A is -1e-4 (line 9 of dados.ent); a cross-section area "
                   "is positive, so the results describe no real bar; the run goes on\n"}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// With a length of 0, only the editor is launched and no table is written. The run ends with
// status 1 while the report holds just its header.
TEST(Run, ZeroLengthEndsInTheClosedFormBeforeAnyTable) {
  Scratch s;
  s.put("dados.ent", dataFile("4", "0", "0", "100", "45", "0"));
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(s.has("T.dat"));
  EXPECT_EQ(r.launches, "notepad dados.ent\n");
  EXPECT_EQ(s.get("saida.txt").size(), 156u) << "the report holds its header only";
}

TEST(Run, AShortPlotScriptIsLeftAsItWas) {
  Scratch s;
  s.put("dados.ent", dataFile("5", "1", "0", "100", "45", "0"));
  putScripts(s);
  // A bare LF also ends a line, so "d\ne" counts as two lines. That gives five lines, one short of
  // the six required.
  const std::string five = "a\r\nb\r\nc\r\nd\ne\r\n";
  s.put("u.gnu", five);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6501: READ() - u.gnu has 5 of the 6 lines it needs: its first six lines are your "
            "plot commands (examples/ has a u.gnu to start from)\n");
  EXPECT_EQ(s.get("u.gnu"), five);
  // Both tables are complete before the script is checked. Only T.gnu is plotted before u.gnu
  // stops the run.
  EXPECT_EQ(s.get("T.dat").size(), 5u * 74u);
  EXPECT_EQ(s.get("u.dat").size(), 5u * 74u) << "the table is complete before the script is refreshed";
  EXPECT_EQ(r.launches, "notepad dados.ent\nwgnuplot T.gnu\n");
}

// Three nodes give the smallest report: 752 + 296 × 3 = 1640 bytes, and each table is 74 × 3 = 222
// bytes.
TEST(Run, ThreeNodesMakeTheSmallestReport) {
  Scratch s;
  s.put("dados.ent", dataFile("3", "1", "0", "100", "45", "10"));
  putScripts(s);
  ASSERT_EQ(s.run(programBinary()).status, 0);
  const std::string report = s.get("saida.txt");
  EXPECT_EQ(report.size(), 1640u);
  std::size_t records = 0;
  // Counts the CRLF pairs. Each search resumes two bytes past the last match so that a pair is
  // never counted twice.
  for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) ++records;
  EXPECT_EQ(records, 37u);
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) EXPECT_EQ(s.get(table).size(), 222u) << table;
}

}  // namespace
}  // namespace zandovir::e2e
