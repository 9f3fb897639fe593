// The README's snippets for reading the tables, run as a reader would run them on
// tables whose values have three-digit exponents (1.000000000000000+100), and
// checked against the fields converted here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/doc_text.h"

namespace zandovir::test {
namespace {

// The fenced block that follows "<!-- checked: NAME -->" in the README; "" if none.
std::string snippet(const std::string& name) { return checkedBlock(readFile(sourceFolder() / "README.md"), name); }

// The table's columns, converted by tableField.
std::vector<std::vector<double>> columnsOf(const std::string& table) {
  std::vector<std::vector<double>> columns(3);
  for (std::size_t at = 0; at + 74 <= table.size(); at += 74) {
    for (int c = 0; c < 3; ++c) columns[c].push_back(tableField(table.substr(at + 24 * c, 24)));
  }
  return columns;
}

// Numbers printed one per line (or blank-separated).
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> numbers;
  std::istringstream in(text);
  std::string word;
  while (in >> word) numbers.push_back(std::strtod(word.c_str(), nullptr));
  return numbers;
}

int shell(const std::string& command) { return std::system(("sh -c " + shellQuote(command)).c_str()); }

// Every snippet and recipe runs in the C locale and in the UTF-8 one a Linux desktop
// has: the files are code page 1252, which a UTF-8 locale's tools read as invalid.
const char* const kLocales[] = {"C", "C.UTF-8"};

// The tables each reading snippet is run on, in each locale.
struct Reading {
  const char* locale;
  const char* table;
};
const Reading kReadings[] = {{"C", "T.dat"}, {"C", "e.dat"}, {"C.UTF-8", "T.dat"}, {"C.UTF-8", "e.dat"}};

std::string inLocale(const char* locale) { return std::string("LC_ALL=") + locale + " "; }

// A case whose T.dat holds +101 exponents and whose e.dat holds -109 and -126 ones.
class ReadingTheTables : public ::testing::Test {
 protected:
  Scratch s;
  void SetUp() override {
    s.put("dados.ent", "5\r\n1\r\n0\r\n100\r\n45\r\n1e104\r\n1e-210\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n");
    for (const char* field : {"T", "u", "e", "s"}) {
      s.put(std::string(field) + ".gnu", sixUserRecords(std::string(field) + ".dat"));
    }
    const RunResult r = s.run(programBinary());
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_NE(s.get("T.dat").find("+101"), std::string::npos) << s.get("T.dat");
    ASSERT_NE(s.get("e.dat").find("-109"), std::string::npos) << s.get("e.dat");
  }

  // Runs `command` in `locale` on a folder whose T.dat is a copy of `table`; its
  // standard output.
  std::string runOn(const char* locale, const char* table, const std::string& file, const std::string& body,
                    const std::string& command) {
    const fs::path folder = s.root / (std::string("read-") + table);
    fs::create_directories(folder);
    writeFile(folder / "T.dat", s.get(table));
    writeFile(folder / file, body);
    const fs::path out = s.root / "out";
    const fs::path err = s.root / "err";
    const int status = shell("cd " + shellQuote(folder.string()) + " && " + inLocale(locale) + command + " >" +
                             shellQuote(out.string()) + " 2>" + shellQuote(err.string()));
    EXPECT_EQ(status, 0) << locale << ": " << command << "\n" << readFile(err);
    return readFile(out);
  }

  // Exact agreement where the reader prints every digit; gnuplot's table keeps six.
  void expectColumns(const char* table, const std::vector<double>& printed, std::vector<int> columns,
                     double tolerance) {
    const std::vector<std::vector<double>> expected = columnsOf(s.get(table));
    std::vector<double> wanted;
    for (int column : columns) wanted.insert(wanted.end(), expected[column].begin(), expected[column].end());
    ASSERT_EQ(printed.size(), wanted.size()) << table;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (tolerance == 0) {
        EXPECT_EQ(printed[i], wanted[i]) << table << " value " << i;
      } else {
        EXPECT_NEAR(printed[i], wanted[i], std::fabs(wanted[i]) * tolerance) << table << " value " << i;
      }
    }
  }
};

bool havePythonModule(const char* module) {
  return std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(ReadingTheTables, NumPy) {
  if (!havePythonModule("numpy")) GTEST_SKIP() << "NumPy is not installed (Debian: python3-numpy)";
  const std::string code = snippet("numpy");
  ASSERT_NE(code, "") << "the README has no NumPy snippet";
  for (const auto& [locale, table] : kReadings) {
    SCOPED_TRACE(locale);
    const std::string printed =
        runOn(locale, table, "read.py", code + "for value in [*x, *closed_form, *numerical]: print(repr(float(value)))\n",
              "/usr/bin/python3 read.py");
    expectColumns(table, numbersIn(printed), {0, 1, 2}, 0);
  }
}

TEST_F(ReadingTheTables, Pandas) {
  if (!havePythonModule("pandas")) GTEST_SKIP() << "pandas is not installed (Debian: python3-pandas)";
  const std::string code = snippet("pandas");
  ASSERT_NE(code, "") << "the README has no pandas snippet";
  for (const auto& [locale, table] : kReadings) {
    SCOPED_TRACE(locale);
    const std::string printed = runOn(
        locale, table, "read.py",
        code + "for column in columns:\n    for value in table[column]: print(repr(float(value)))\n",
        "/usr/bin/python3 read.py");
    expectColumns(table, numbersIn(printed), {0, 1, 2}, 0);
  }
}

TEST_F(ReadingTheTables, Gnuplot) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  const std::string code = snippet("gnuplot");
  ASSERT_NE(code, "") << "the README has no gnuplot snippet";
  for (const auto& [locale, table] : kReadings) {
    SCOPED_TRACE(locale);
    // The snippet's plot drawn again into a table of its points: x and y of each curve.
    const std::string printed =
        runOn(locale, table, "read.gp", code,
              "gnuplot -e 'set terminal dumb' -e \"load 'read.gp'\" -e \"set table 'points'; replot; unset table\" "
              ">/dev/null && grep -v '^#' points | awk 'NF == 3 { print $1; print $2 }'");
    const std::vector<double> numbers = numbersIn(printed);
    const std::size_t rows = columnsOf(s.get(table))[0].size();
    ASSERT_EQ(numbers.size(), 4 * rows) << printed;
    // Curve 1: x and the closed form; curve 2: x and the numerical value.
    std::vector<double> reordered;
    for (int curve = 0; curve < 2; ++curve) {
      for (std::size_t i = 0; i < rows; ++i) reordered.push_back(numbers[curve * 2 * rows + 2 * i]);
    }
    for (int curve = 0; curve < 2; ++curve) {
      for (std::size_t i = 0; i < rows; ++i) reordered.push_back(numbers[curve * 2 * rows + 2 * i + 1]);
    }
    expectColumns(table, reordered, {0, 0, 1, 2}, 1e-5);
  }
}

TEST_F(ReadingTheTables, Awk) {
  const std::string code = snippet("awk");
  ASSERT_NE(code, "") << "the README has no awk snippet";
  for (const auto& [locale, table] : kReadings) {
    SCOPED_TRACE(locale);
    const std::string printed = runOn(locale, table, "read.sh", code, "sh read.sh");
    // x and the numerical value, row by row.
    const std::vector<double> numbers = numbersIn(printed);
    std::vector<double> columnwise;
    for (std::size_t i = 0; i < numbers.size(); i += 2) columnwise.push_back(numbers[i]);
    for (std::size_t i = 1; i < numbers.size(); i += 2) columnwise.push_back(numbers[i]);
    expectColumns(table, columnwise, {0, 2}, 0);
  }
}

// The reader's own rule, checked against fields whose value is known.
TEST(ReadingTheTablesRule, FieldsWithTwoAndThreeDigitExponents) {
  struct Case {
    const char* field;
    double value;
  };
  // clang-format off
  const Case cases[] = {
    {"   1.000000000000000+100",  1e100},
    {"  -1.851851851851852-109", -1.851851851851852e-109},
    {"   1.428571428571429E-01",  1.428571428571429e-1},
    {"   0.000000000000000E+00",  0.0},
    {"  -3.888888888888890E-98", -3.888888888888890e-98},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(tableField(c.field), c.value) << c.field;
}

// UTF-8 text whose characters are all below U+0100, as the single bytes the files hold.
std::string fromUtf8(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < text.size()) {
      bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      bytes += static_cast<char>(c);
    }
  }
  return bytes;
}

// The README's bar of 2.5 m: its dados.ent, run here, gives the rows and the end
// forces the README shows (code page 1252 on disk, UTF-8 in the README).
TEST(ReadmeCases, TheBarOfTwoAndAHalfMetresGivesTheNumbersShown) {
  const std::string data = snippet("bar-2.5");
  ASSERT_FALSE(data.empty());
  Scratch s;
  std::string crlf;
  for (const char c : data) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  s.put("dados.ent", crlf);
  putScripts(s);
  const RunResult r = s.run(programBinary());
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string table = s.get("T.dat");
  std::istringstream rows(snippet("bar-2.5-T"));
  std::string row;
  int shown = 0;
  while (std::getline(rows, row)) {
    EXPECT_NE(table.find(row + "\r\n"), std::string::npos) << row;
    ++shown;
  }
  EXPECT_EQ(shown, 3);
  std::string forces;
  for (const char c : fromUtf8(snippet("bar-2.5-forces"))) {
    forces += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  const std::string report = s.get("saida.txt");
  ASSERT_GE(report.size(), forces.size());
  EXPECT_EQ(report.substr(report.size() - forces.size()), forces) << "the last four records";
}

// The README's report of a decimal comma is the one the program shows.
TEST(ReadmeCases, TheDecimalCommaReportIsTheOneShown) {
  const std::string expected = snippet("comma-report");
  ASSERT_FALSE(expected.empty());
  Scratch s;
  s.put("dados.ent", dataFile("11", "1.0", "100", "20", "0,5", "1.0E4"));
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, expected);
}

// --- Runs from scripts: the README's recipes, run as written ---------------------

// Runs a recipe of the README with sh in `folder` and `locale`, the built program
// first on PATH and the example where the recipes expect it; returns its exit status
// and output.
struct RecipeRun {
  int status = -1;
  std::string output;
};

RecipeRun runRecipe(const char* locale, const fs::path& folder, const std::string& recipe,
                    const std::string& settings = "") {
  const fs::path script = folder / "recipe.sh";
  const fs::path output = folder / "recipe.out";
  writeFile(script, recipe);
  const std::string programs = fs::path(programBinary()).parent_path().string();
  const std::string command = "cd " + shellQuote(folder.string()) + " && " + inLocale(locale) +
                              "PATH=" + shellQuote(programs) + ":\"$PATH\" EXAMPLE=" +
                              shellQuote((sourceFolder() / "examples").string()) + " " + settings +
                              " sh recipe.sh > recipe.out 2>&1";
  RecipeRun run;
  const int status = shell(command);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = readFile(output);
  return run;
}

// A finished run of the example in folder/name, at the real clock.
void runExampleIn(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder / name);
  for (const auto& entry : fs::directory_iterator(sourceFolder() / "examples")) {
    fs::copy_file(entry.path(), folder / name / entry.path().filename());
  }
  ASSERT_EQ(shell(shellQuote(programBinary()) + " --batch -C " + shellQuote((folder / name).string())), 0);
}

TEST(ReadmeRecipes, TheSweepGivesOneForcePerNodeCountApproachingTheClosedForm) {
  const std::string recipe = snippet("sweep");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"sweep"};
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RecipeRun run = runRecipe(locale, scratch.path, recipe);
    ASSERT_EQ(run.status, 0) << run.output;
    // Two numbers a line and nothing else: no byte of the report's own text.
    EXPECT_EQ(run.output.find_first_not_of("0123456789.E+- \n"), std::string::npos) << run.output;
    const std::vector<double> numbers = numbersIn(run.output);
    ASSERT_EQ(numbers.size(), 8u) << run.output;
    double previous = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(numbers[2 * i], 11.0 * (1 << i) - (1 << i) + 1) << run.output;  // 11, 21, 41, 81
      const double error = numbers[2 * i + 1] - 5600.0;  // the closed form's force
      EXPECT_GT(error, 0.0) << run.output;
      if (i > 0) {
        EXPECT_NEAR(previous / error, 4.0, 0.01) << "the scheme's dx^2: " << run.output;
      }
      previous = error;
    }
    EXPECT_EQ(readFile(scratch.path / "sweep/n81/T.dat").size(), 81u * 74u);
  }
}

// The example with its length written "1,0": the same bar, read with a warning.
void putWarnedExample(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(sourceFolder() / "examples")) {
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  std::string data = readFile(folder / "dados.ent");
  const std::size_t line2 = data.find('\n') + 1;
  ASSERT_EQ(data.compare(line2, 4, "1.0 "), 0) << data;
  data[line2 + 1] = ',';
  writeFile(folder / "dados.ent", data);
}

TEST(ReadmeRecipes, TheSweepStopsEachRunThatGivesAWarningBeforeItWrites) {
  const std::string recipe = snippet("sweep");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"sweep-strict"};
  putWarnedExample(scratch.path / "warned");
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RecipeRun run = runRecipe(locale, scratch.path, recipe, "EXAMPLE=warned");
    for (const char* n : {"11", "21", "41", "81"}) {
      EXPECT_NE(run.output.find(std::string("n = ") + n + ": exit status 4\n"), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(scratch.path / "sweep" / (std::string("n") + n) / "saida.txt")) << n;
    }
    EXPECT_NE(run.output.find("1,0"), std::string::npos) << "the warning names the line: " << run.output;
  }
}

TEST(ReadmeRecipes, ComparingTwoRunsPassesOverTheStampAndCatchesAChangedRow) {
  const std::string recipe = snippet("compare");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"compare"};
  runExampleIn(scratch.path, "old");
  runExampleIn(scratch.path, "new");
  // Runs a second apart differ in their stamp alone.
  std::string report = readFile(scratch.path / "new/saida.txt");
  report.replace(report.find("Hora = ") + 7, 2, "99");
  writeFile(scratch.path / "new/saida.txt", report);
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(runRecipe(locale, scratch.path, recipe).output, "the same: yes\n");
  }
  // A row changed in a table that is not the last one compared.
  std::string table = readFile(scratch.path / "new/u.dat");
  table[74 * 3 + 70] = table[74 * 3 + 70] == '1' ? '2' : '1';
  writeFile(scratch.path / "new/u.dat", table);
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RecipeRun changed = runRecipe(locale, scratch.path, recipe);
    EXPECT_NE(changed.output.find("differ"), std::string::npos) << changed.output;
    EXPECT_NE(changed.output.find("the same: no\n"), std::string::npos) << changed.output;
  }
}

// Moves the last mantissa digit of field `column` (0 to 2) of row `row` by one; its
// difference in the field's value, a unit of that digit, and that unit relative to
// the value.
struct Nudge {
  double absolute;
  double relative;
};

Nudge nudgeLastDigit(std::string& table, std::size_t row, std::size_t column) {
  const std::size_t field = 74 * row + 24 * column;
  char& digit = table[field + 19];
  digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
  const int exponent = std::stoi(table.substr(field + 21, 3));  // after the E: sign and two digits
  const double unit = std::pow(10.0, exponent - 15);
  return {unit, unit / std::fabs(tableField(table.substr(field, 24)))};
}

// The largest differences the recipe prints for `table`: absolute, then relative.
std::vector<double> largestDifferences(const std::string& output, const std::string& table) {
  const std::string lead = table + ": largest difference ";
  const std::size_t at = output.find(lead);
  if (at == std::string::npos) return {};
  std::string line = output.substr(at + lead.size(), output.find('\n', at) - at - lead.size());
  for (const char* word : {" absolute,", " relative"}) line.replace(line.find(word), std::string(word).size(), "");
  return numbersIn(line);
}

TEST(ReadmeRecipes, ComparingToATolerancePassesTheLastDigitsAndFailsBelowThem) {
  if (shell("command -v numdiff >/dev/null") != 0) GTEST_SKIP() << "numdiff is not installed (Debian: numdiff)";
  const std::string recipe = snippet("tolerance");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"tolerance"};
  runExampleIn(scratch.path, "old");
  fs::create_directories(scratch.path / "new");
  for (const char* name : {"T.dat", "u.dat", "e.dat", "s.dat"}) {
    fs::copy_file(scratch.path / "old" / name, scratch.path / "new" / name);
  }
  // Another machine's run: the last digit of a few values, in the last table read too.
  std::string stress = readFile(scratch.path / "new/s.dat");
  const Nudge first = nudgeLastDigit(stress, 0, 2);
  const Nudge last = nudgeLastDigit(stress, 20, 2);
  writeFile(scratch.path / "new/s.dat", stress);
  std::string displacement = readFile(scratch.path / "new/u.dat");
  nudgeLastDigit(displacement, 5, 1);
  writeFile(scratch.path / "new/u.dat", displacement);
  const double absolute = std::max(first.absolute, last.absolute);
  const double relative = std::max(first.relative, last.relative);
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RecipeRun within = runRecipe(locale, scratch.path, recipe, "TOLERANCE=1e-12");
    EXPECT_EQ(within.status, 0) << within.output;
    EXPECT_EQ(within.output.find("differs by more"), std::string::npos) << within.output;
    EXPECT_EQ(largestDifferences(within.output, "T.dat"), (std::vector<double>{0.0, 0.0})) << within.output;
    const std::vector<double> largest = largestDifferences(within.output, "s.dat");
    ASSERT_EQ(largest.size(), 2u) << within.output;
    EXPECT_NEAR(largest[0], absolute, absolute * 1e-6) << within.output;
    EXPECT_NEAR(largest[1], relative, relative * 1e-3) << within.output;
    EXPECT_GT(largestDifferences(within.output, "u.dat").at(1), 0.0) << within.output;

    const RecipeRun beyond = runRecipe(locale, scratch.path, recipe, "TOLERANCE=1e-18");
    EXPECT_EQ(beyond.status, 1) << beyond.output;
    EXPECT_NE(beyond.output.find("u.dat: differs by more than 1e-18"), std::string::npos) << beyond.output;
    EXPECT_NE(beyond.output.find("s.dat: differs by more than 1e-18"), std::string::npos) << beyond.output;
    EXPECT_EQ(beyond.output.find("T.dat: differs"), std::string::npos) << beyond.output;
  }
  // A table that cannot be read is not a difference.
  fs::remove(scratch.path / "new/e.dat");
  const RecipeRun missing = runRecipe("C", scratch.path, recipe, "TOLERANCE=1e-12");
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_NE(missing.output.find("e.dat"), std::string::npos) << missing.output;
}

TEST(ReadmeRecipes, PicturesForADocumentAreWellFormedSvg) {
  if (shell("command -v gnuplot >/dev/null") != 0) GTEST_SKIP() << "gnuplot is not installed";
  const std::string recipe = snippet("pictures");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"pictures"};
  fs::create_directories(scratch.path / "case");
  for (const auto& entry : fs::directory_iterator(sourceFolder() / "examples")) {
    fs::copy_file(entry.path(), scratch.path / "case" / entry.path().filename());
  }
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    for (const char* name : {"T.svg", "u.svg", "e.svg", "s.svg"}) fs::remove(scratch.path / "case" / name);
    const RecipeRun run = runRecipe(locale, scratch.path, recipe, "EXAMPLE_COPY=case");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"T.svg", "u.svg", "e.svg", "s.svg"}) {
      const fs::path picture = scratch.path / "case" / name;
      ASSERT_TRUE(fs::exists(picture)) << name;
      EXPECT_EQ(shell("python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' " +
                      shellQuote(picture.string())),
                0)
          << name;
    }
  }
}

TEST(ReadmeRecipes, TheCiCheckPassesOnAStoredRunAndFailsOnAChangedOne) {
  const std::string recipe = snippet("ci-check");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"ci-check"};
  runExampleIn(scratch.path, "stored");
  writeFile(scratch.path / "check-case.sh", recipe);
  const std::string programs = fs::path(programBinary()).parent_path().string();
  const auto check = [&](const char* locale) {
    return shell("cd " + shellQuote(scratch.path.string()) + " && " + inLocale(locale) + "PATH=" +
                 shellQuote(programs) + ":\"$PATH\" sh check-case.sh stored > check.out 2>&1");
  };
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(check(locale), 0) << readFile(scratch.path / "check.out");
    EXPECT_EQ(readFile(scratch.path / "check.out"), "stored: the same\n");
  }
  std::string report = readFile(scratch.path / "stored/saida.txt");
  report[report.size() - 20] = report[report.size() - 20] == ' ' ? 'x' : ' ';
  writeFile(scratch.path / "stored/saida.txt", report);
  for (const char* locale : kLocales) {
    EXPECT_NE(check(locale), 0) << locale << ": a changed report fails the check";
  }
  // The same bar with a warning: the check stops at it, whatever the numbers.
  fs::remove_all(scratch.path / "stored");
  runExampleIn(scratch.path, "stored");
  putWarnedExample(scratch.path / "stored");
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(WEXITSTATUS(check(locale)), 4) << readFile(scratch.path / "check.out");
  }
}

// The lines of a received case's plot scripts that are code, shown before a run:
// all six of each script, an escape of the case's author made visible, not sent.
TEST(ReadmeRecipes, TheOwnLinesOfReceivedScriptsAreShownAndNothingRaw) {
  const std::string recipe = snippet("own-lines");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch("readme-own-lines");
  for (const auto& entry : fs::directory_iterator(sourceFolder() / "examples")) {
    fs::copy_file(entry.path(), scratch.path / entry.path().filename());
  }
  // The first line an escape sequence of the author's, the run's two records after the six.
  std::string script = readFile(scratch.path / "T.gnu");
  script.replace(0, script.find('\n') + 1, "set xlabel \"\x1b]52;c;cHduZWQ=\x07\"\r\n");
  writeFile(scratch.path / "T.gnu", script + "set title 'Caso (13/12/2026)'\r\nreplot\r\n");
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RecipeRun run = runRecipe(locale, scratch.path, recipe);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("set xlabel \"^[]52;c;cHduZWQ=^G\"^M"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    for (const char* name : {"T.gnu", "u.gnu", "e.gnu", "s.gnu"}) {
      EXPECT_NE(run.output.find(std::string("==> ") + name + " <=="), std::string::npos) << run.output;
    }
    EXPECT_EQ(run.output.find("set title"), std::string::npos) << "the run's own records are not shown: " << run.output;
  }
}

// The browser section's one command, run from the source folder on a free port: it
// builds the page, and the page it serves is fetched once with its scripts and core.
TEST(ReadmeRecipes, TheBrowserCommandBuildsThePageAndServesIt) {
  if (shell("command -v emcmake >/dev/null && command -v npm >/dev/null") != 0) {
    GTEST_SKIP() << "emscripten or npm is not installed";
  }
  const std::string recipe = snippet("web");
  ASSERT_FALSE(recipe.empty());
  ScratchFolder scratch{"web"};
  writeFile(scratch.path / "recipe.sh", recipe);
  // Waits until the page answers (or the command has ended), then fetches it.
  writeFile(scratch.path / "fetch.py", R"(import os, socket, sys, time, urllib.request
port, pid = sys.argv[1], int(sys.argv[2])
base = 'http://127.0.0.1:%s/' % port
while True:
    try:
        os.kill(pid, 0)
    except OSError:
        sys.exit('the command ended before serving the page')
    try:
        page = urllib.request.urlopen(base, timeout=5).read().decode()
        break
    except OSError:
        time.sleep(0.5)
assert '<title>ZANDOVIR' in page, page[:200]
for name in ('app.js', 'worker.js', 'zandovir.wasm', 'zandovir-study.wasm', 'examples/dados.ent'):
    answer = urllib.request.urlopen(base + name, timeout=5)
    assert len(answer.read()) > 0, name
    if name.endswith('.wasm'):
        assert answer.headers['content-type'] == 'application/wasm', answer.headers['content-type']
print('served')
)");
  const std::string port = "python3 -c 'import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])'";
  const std::string folder = shellQuote(scratch.path.string());
  const std::string command =
      "cd " + shellQuote(sourceFolder().string()) + " && port=$(" + port + ") && " +
      "{ PORT=$port setsid sh " + folder + "/recipe.sh > " + folder + "/recipe.out 2>&1 & } && server=$! && " +
      "python3 " + folder + "/fetch.py $port $server > " + folder + "/fetch.out 2>&1; status=$?; " +
      "kill -- -$server 2>/dev/null; exit $status";
  const int status = shell(command);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
      << readFile(scratch.path / "fetch.out") << readFile(scratch.path / "recipe.out");
  EXPECT_EQ(readFile(scratch.path / "fetch.out"), "served\n");
}

}  // namespace
}  // namespace zandovir::test
