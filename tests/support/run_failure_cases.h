// The failures of whole runs: the data that makes the run fail, the report it must
// end with and the files it leaves. The program's own suite checks each against
// these expectations (tests/e2e/run_test.cpp); the web build's runner is compared
// with the native program on the same cases (tests/web/node_runner_test.cpp).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::test {

// One whole run that must fail: what the case folder is given, the exact report box the run must
// end with, and which files must and must not be there afterwards.
struct FailureCase {
  // The case's label, which PrintTo shows in place of the whole struct.
  const char* name;
  // Data that needs exact bytes, such as CRLF endings, nine values or all values on one line, is
  // written out here; the rest is built with dataFile from the listed values.
  std::string data;         // dados.ent, or "-" for none
  // False only in MissingPlotScript, where the run must stop at the absent T.gnu and leave an
  // empty one behind.
  bool scripts;             // put the four plot scripts
  // A MATH or memory report spans several lines joined by LF, for example "M6103: MATH", the
  // floating-point error, then the place in the run and the input lines that caused it.
  const char* box;          // the box text as the terminal shows it
  // Files that must exist afterwards; dados.ent is listed when the run itself creates it or when
  // the case gave it.
  std::vector<std::string> present;  // files that must exist afterwards
  // Cases that fail while reading list all of kAllOutputs here; most cases that fail in the
  // calculation keep saida.txt and list only T.dat.
  std::vector<std::string> absent;   // files that must not exist
  // Empty for every case except AddressSpaceLimit, whose prefix is the shell limit "ulimit -v
  // 400000;".
  std::string prefix = "";
};

// GoogleTest calls this for a parameter, so a parameterized test is named and reported by c.name,
// e.g. "TwoNodes", instead of a dump of the struct's bytes.
inline void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The five output files a run can write; a failure before any of them is written expects all five
// to be absent.
inline const std::vector<std::string> kAllOutputs = {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat"};

// Builds a fresh list on each call, so a test that changes a case does not change it for another.
// The memory cases check the size rule by number: 2000000000 points need 240000000000 bytes, which
// is 120 bytes a point, shown as 240.0 GB. 10000000 points need 1200000000 bytes, or 1.2 GB, which
// is more than the 400000 KB limit in AddressSpaceLimit's prefix allows.
inline std::vector<FailureCase> runFailureCases() {
  return {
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
                    "in the grid: the number of grid points is 1 (line 1 of dados.ent); a grid needs at least 3 points",
                    {"saida.txt"}, {"T.dat", "u.dat", "e.dat", "s.dat"}},
      FailureCase{"OneNodeNoLength", dataFile("1", "0", "0", "100", "45", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the grid: the number of grid points is 1 (line 1 of dados.ent) and the bar length L is 0 "
                    "(line 2 of dados.ent); a grid needs at least 3 points",
                    {"saida.txt"}, {"T.dat"}},
      FailureCase{"NoConductivity", dataFile("11", "1", "0", "100", "0", "5"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent)", {"saida.txt"},
                    {"T.dat"}},
      FailureCase{"NoConductivityNoSource", dataFile("11", "1", "0", "100", "0", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent) and the heat source Q "
                    "is 0 (line 6 of dados.ent)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"DecimalCommaConductivity", dataFile("11", "1", "0", "100", "0,5", "5"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent, which reads \"0,5\"; "
                    "a comma ends a value, so write a decimal point)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"NoLength", dataFile("11", "0", "0", "100", "45", "0"), true,
                    "M6103: MATH\n- floating-point error: divide by zero\n"
                    "in the closed form: the bar length L is 0 (line 2 of dados.ent)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"NoLengthEqualEndTemperatures", dataFile("11", "0.0", "20", "20", "45", "0"), true,
                    "M6101: MATH\n- floating-point error: invalid\n"
                    "in the closed form: the bar length L is 0.0 (line 2 of dados.ent) and the temperature at x = 0 "
                    "is 20 (line 3 of dados.ent) and the temperature at the right end is 20 (line 4 of dados.ent)",
                    {"saida.txt"}, {"T.dat"}},
      FailureCase{"StressOverflow", "11\n1\n0\n100\n45\n0\n1\n1e308\n1\n'x'\n", true,
                    "M6104: MATH\n- floating-point error: overflow\n"
                    "in the closed form: a result is too large for a real number; the Young's modulus E is 1e308 "
                    "(line 8 of dados.ent)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"TemperatureOverflow", dataFile("11", "1", "0", "100", "1e-300", "1e10"), true,
                    "M6104: MATH\n- floating-point error: overflow\n"
                    "in the closed form: a result is too large for a real number; the thermal conductivity k is "
                    "1e-300 (line 5 of dados.ent)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"SquareOverflow", dataFile("11", "1e160", "0", "100", "45", "0"), true,
                    "M6203: MATH\n- **: OVERFLOW error\n"
                    "in the closed form: a result is too large for a real number; the bar length L is 1e160 (line 2 of "
                    "dados.ent)", {"saida.txt"}, {"T.dat"}},
      FailureCase{"MissingPlotScript", dataFile("5", "1", "0", "100", "45", "0"), false,
                    "F6501: READ() - T.gnu was missing and has been created empty: its first six lines must be your plot "
                    "commands (examples/ has a T.gnu to start from)", {"saida.txt", "T.dat", "T.gnu"},
                    {"u.dat"}},
      FailureCase{"HugeNodeCount", dataFile("2000000000", "1", "0", "100", "45", "0"), true,
                    "F6772\n- insufficient memory: 240000000000 bytes of arrays cannot be obtained\n"
                    "in reserving the arrays: 2000000000 grid points (line 1 of dados.ent) need 240.0 GB of memory; "
                    "fewer grid points need proportionally less", {"saida.txt"}, {"T.dat"}},
      FailureCase{"AddressSpaceLimit", dataFile("10000000", "1", "0", "100", "45", "0"), true,
                    "F6772\n- insufficient memory: 1200000000 bytes of arrays cannot be obtained\n"
                    "in reserving the arrays: 10000000 grid points (line 1 of dados.ent) need 1.2 GB of memory; "
                    "fewer grid points need proportionally less", {"saida.txt"}, {"T.dat"}, "ulimit -v 400000;"},
      FailureCase{"LineRemovedAboveTheTitle", "11\r\n1\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n'Caso'\r\n", true,
                    "F6504: READ() - \"'Caso'\" is quoted or in parentheses; a number is written without them "
                    "(cross-section area A, line 9 of dados.ent); the file has fewer lines left than values to read, "
                    "so a line is probably missing above", {"dados.ent"}, kAllOutputs},
      FailureCase{"LineRemovedAboveAnUnquotedTitle", "11\r\n1\r\n0\r\n100\r\n45\r\n1.2E-5\r\n2.1e11\r\n1e-4\r\nBarra\r\n",
                    true,
                    "F6103: READ() - \"Barra\" is not a real number (cross-section area A, line 9 of dados.ent); the "
                    "file has fewer lines left than values to read, so a line is probably missing above", {"dados.ent"}, kAllOutputs}};
}

}  // namespace zandovir::test
