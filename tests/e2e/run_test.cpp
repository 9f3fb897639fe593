// The built program, run as a user runs it, in a scratch folder.
#include <gtest/gtest.h>

#include <vector>

#include "support/case_folder.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

TEST(Run, NormalRunWritesEveryFileAndLaunchesTheSixCommandsInOrder) {
  Scratch s;
  s.put("dados.ent", "51 pontos\r\n1.0\r\n0\r\n1.0D2\r\n45.0, condutividade\r\n0.0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n"
                     "'Barra de teste'\r\n");
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "") << "nothing is printed on a run without a terminal";
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.launches,
            "notepad dados.ent\nwgnuplot T.gnu\nwgnuplot u.gnu\nwgnuplot e.gnu\nwgnuplot s.gnu\nnotepad saida.txt\n");
  EXPECT_EQ(s.get("saida.txt").size(), 752u + 296u * 51u);
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) EXPECT_EQ(s.get(table).size(), 74u * 51u) << table;
  for (const char* field : {"T", "u", "e", "s"}) {
    const std::string script = s.get(std::string(field) + ".gnu");
    const std::string user = sixUserRecords(std::string(field) + ".dat");
    ASSERT_EQ(script.substr(0, user.size()), user) << field;
    const std::string tail = script.substr(user.size());
    ASSERT_EQ(tail.size(), 123u + 2u + 6u + 2u) << field;
    EXPECT_EQ(tail.substr(0, 26), "set title 'Barra de teste ");
    EXPECT_EQ(tail.substr(123), "\r\nreplot\r\n");
  }
  // The rows of the report are the rows of the tables.
  const std::string report = s.get("saida.txt");
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) {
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

struct FailureCase {
  const char* name;
  std::string data;         // dados.ent, or "-" for none
  bool scripts;             // put the four plot scripts
  const char* box;          // the box text as the terminal shows it
  std::vector<std::string> present;  // files that must exist afterwards
  std::vector<std::string> absent;   // files that must not exist
  std::string prefix = "";
  // The notices before the report; "*" for any (they tell the free space left).
  std::string notices = "";
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithTheirReportExitStatusOneAndTheFilesLeft) {
  const FailureCase& c = GetParam();
  if (c.prefix.find("ulimit -v") != std::string::npos && builtWithAddressSanitizer()) {
    GTEST_SKIP() << "an AddressSanitizer build cannot start under ulimit -v";
  }
  Scratch s;
  if (c.data != "-") s.put("dados.ent", c.data);
  if (c.scripts) putScripts(s);
  const RunResult r = s.run(programBinary(), "", c.prefix);
  EXPECT_EQ(r.status, 1);
  const std::string report = std::string("run-time error\n") + c.box + "\n";
  if (c.notices == "*") {
    EXPECT_EQ(r.errors.find(report), r.errors.size() - report.size()) << r.errors;
  } else {
    EXPECT_EQ(r.errors, c.notices + report);
  }
  for (const std::string& name : c.present) EXPECT_TRUE(s.has(name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(s.has(name)) << name;
}

const std::vector<std::string> kAllOutputs = {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        FailureCase{"MissingData", "-", true,
                    "F6501: READ() - dados.ent was missing and has been created empty; put the ten values in it, "
                    "each at the start of a line",
                    {"dados.ent"}, kAllOutputs},
        FailureCase{"NineValues", "51\n1.0\n0\n100\n45\n0\n1.2e-5\n2.1e11\n1e-4\n", true,
                    "F6501: READ() - dados.ent ends before value 10 of 10 (the title); each value starts a line of its own",
                    {}, kAllOutputs},
        FailureCase{"RealNodeCount", dataFile("10.5", "1", "0", "100", "45", "0"), true,
                    "F6101: READ() - \"10.5\" is not an integer (number of grid points, line 1 of dados.ent)", {}, kAllOutputs},
        FailureCase{"HeatSourceTypo", dataFile("5", "1", "0", "100", "45", "1.OE4"), true,
                    "F6103: READ() - \"1.OE4\" is not a real number (heat source Q, line 6 of dados.ent)", {},
                    kAllOutputs},
        FailureCase{"RemarkJoinedToTheNodeCount", dataFile("51pontos", "1", "0", "100", "45", "0"), true,
                    "F6101: READ() - \"51pontos\" is not an integer (number of grid points, line 1 of dados.ent)", {},
                    kAllOutputs},
        FailureCase{"AllValuesOnOneLine", "51 1.0 0 100 45 0 1.2E-5 2.1e11 1.0E-4 'Caso'\r\n", true,
                    "F6501: READ() - dados.ent ends before value 2 of 10 (bar length L); each value starts a line of "
                    "its own", {}, kAllOutputs},
        FailureCase{"TitleWithAnAsterisk", dataFile("5", "1", "0", "100", "45", "0", "Caso*1"), true,
                    "F6101: READ() - \"Caso*\": what stands before \"*\" is a repeat count and must be a whole "
                    "number; quote a title that holds \"*\" (the title, line 10 of dados.ent)", {}, kAllOutputs},
        FailureCase{"TwoNodes", dataFile("2", "1", "0", "100", "45", "0"), true,
                    "F6100: READ() - the number of grid points is 2; it must be at least 3 (line 1 of dados.ent)", {},
                    kAllOutputs},
        FailureCase{"NoNodes", dataFile("0", "1", "0", "100", "45", "0"), true,
                    "F6100: READ() - the number of grid points is 0; it must be at least 3 (line 1 of dados.ent)", {},
                    kAllOutputs},
        FailureCase{"OneNode", dataFile("1", "1", "0", "100", "45", "0"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the grid: the number of grid points is 1 (line 1 of dados.ent); a grid needs at least 3 points\nsaida.txt is cut short by this failure",
                    {"saida.txt"}, {"T.dat", "u.dat", "e.dat", "s.dat"}},
        FailureCase{"OneNodeNoLength", dataFile("1", "0", "0", "100", "45", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the grid: the number of grid points is 1 (line 1 of dados.ent) and the bar length L is 0 "
                    "(line 2 of dados.ent); a grid needs at least 3 points\nsaida.txt is cut short by this failure",
                    {"saida.txt"}, {"T.dat"}},
        FailureCase{"NoConductivity", dataFile("11", "1", "0", "100", "0", "5"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"},
                    {"T.dat"}},
        FailureCase{"NoConductivityNoSource", dataFile("11", "1", "0", "100", "0", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent) and the heat source Q "
                    "is 0 (line 6 of dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}},
        FailureCase{"DecimalCommaConductivity", dataFile("11", "1", "0", "100", "0,5", "5"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent, which reads \"0,5\"; "
                    "a comma ends a value, so write a decimal point)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"},
                    "", "zandovir: warning: line 5 of dados.ent reads \"0,5\": the thermal conductivity k is taken as 0; "
                    "a comma ends a value, so write 0.5\n"},
        FailureCase{"NoLength", dataFile("11", "0", "0", "100", "45", "0"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the bar length L is 0 (line 2 of dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}},
        FailureCase{"NoLengthEqualEndTemperatures", dataFile("11", "0.0", "20", "20", "45", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the closed form: the bar length L is 0.0 (line 2 of dados.ent) and the temperature at x = 0 "
                    "is 20 (line 3 of dados.ent) and the temperature at the right end is 20 (line 4 of dados.ent)\nsaida.txt is cut short by this failure",
                    {"saida.txt"}, {"T.dat"}},
        FailureCase{"StressOverflow", "11\n1\n0\n100\n45\n0\n1\n1e308\n1\n'x'\n", true,
                    "M6104: MATH\n- floating-point error: overflow\n"
                    "in the closed form: a result is too large for a real number; the Young's modulus E is 1e308 "
                    "(line 8 of dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}},
        FailureCase{"TemperatureOverflow", dataFile("11", "1", "0", "100", "1e-300", "1e10"), true,
                    "M6104: MATH\n- floating-point error: overflow\n"
                    "in the closed form: a result is too large for a real number; the thermal conductivity k is "
                    "1e-300 (line 5 of dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}},
        FailureCase{"SquareOverflow", dataFile("11", "1e160", "0", "100", "45", "0"), true,
                    "M6203: MATH\n- **: OVERFLOW error\n"
                    "in the closed form: a result is too large for a real number; the bar length L is 1e160 (line 2 of "
                    "dados.ent)\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}},
        FailureCase{"MissingPlotScript", dataFile("5", "1", "0", "100", "45", "0"), false,
                    "F6501: READ() - T.gnu was missing and has been created empty: its first six lines must be your plot "
                    "commands (examples/ has a T.gnu to start from)\nsaida.txt is cut short by this failure", {"saida.txt", "T.dat", "T.gnu"},
                    {"u.dat"}},
        FailureCase{"HugeNodeCount", dataFile("2000000000", "1", "0", "100", "45", "0"), true,
                    "F6772\n- insufficient memory: 240000000000 bytes of arrays cannot be obtained\n"
                    "in reserving the arrays: 2000000000 grid points (line 1 of dados.ent) need 240.0 GB of memory; "
                    "fewer grid points need proportionally less\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}, "",
                    "*"},
        FailureCase{"AddressSpaceLimit", dataFile("10000000", "1", "0", "100", "45", "0"), true,
                    "F6772\n- insufficient memory: 1200000000 bytes of arrays cannot be obtained\n"
                    "in reserving the arrays: 10000000 grid points (line 1 of dados.ent) need 1.2 GB of memory; "
                    "fewer grid points need proportionally less\nsaida.txt is cut short by this failure", {"saida.txt"}, {"T.dat"}, "ulimit -v 400000;", "*"},
        FailureCase{"LineRemovedAboveTheTitle", "11\r\n1\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n'Caso'\r\n", true,
                    "F6504: READ() - \"'Caso'\" is quoted or in parentheses; a number is written without them "
                    "(cross-section area A, line 9 of dados.ent); the file has fewer lines left than values to read, "
                    "so a line is probably missing above", {"dados.ent"}, kAllOutputs},
        FailureCase{"LineRemovedAboveAnUnquotedTitle", "11\r\n1\r\n0\r\n100\r\n45\r\n1.2E-5\r\n2.1e11\r\n1e-4\r\nBarra\r\n",
                    true,
                    "F6103: READ() - \"Barra\" is not a real number (cross-section area A, line 9 of dados.ent); the "
                    "file has fewer lines left than values to read, so a line is probably missing above", {"dados.ent"}, kAllOutputs}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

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
  const char* errors;  // standard error of the run, which still ends with status 0
};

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
  const std::string five = "a\r\nb\r\nc\r\nd\ne\r\n";
  s.put("u.gnu", five);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6501: READ() - u.gnu has 5 of the 6 lines it needs: its first six lines are your "
            "plot commands (examples/ has a u.gnu to start from)\nsaida.txt is cut short by this failure\n");
  EXPECT_EQ(s.get("u.gnu"), five);
  EXPECT_EQ(s.get("T.dat").size(), 5u * 74u);
  EXPECT_EQ(s.get("u.dat").size(), 5u * 74u) << "the table is complete before the script is refreshed";
  EXPECT_EQ(r.launches, "notepad dados.ent\nwgnuplot T.gnu\n");
}

TEST(Run, ThreeNodesMakeTheSmallestReport) {
  Scratch s;
  s.put("dados.ent", dataFile("3", "1", "0", "100", "45", "10"));
  putScripts(s);
  ASSERT_EQ(s.run(programBinary()).status, 0);
  const std::string report = s.get("saida.txt");
  EXPECT_EQ(report.size(), 1640u);
  std::size_t records = 0;
  for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) ++records;
  EXPECT_EQ(records, 37u);
  for (const char* table : {"T.dat", "u.dat", "e.dat", "s.dat"}) EXPECT_EQ(s.get(table).size(), 222u) << table;
}

}  // namespace
}  // namespace zandovir::e2e
