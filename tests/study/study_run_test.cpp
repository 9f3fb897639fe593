// zandovir-study run as a user runs it, in a scratch case folder beside zandovir.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::study {
namespace {

using namespace ::zandovir::test;

std::string studyBinary() { return ZANDOVIR_STUDY_BINARY; }

// The heated bar: TL = 100, TR = 20, k = 50, Q = 10000, alpha = 1.2e-5, E = 2e11, A = 1e-4.
std::string heatedBar(const std::string& n, const std::string& length = "1.0",
                      const std::string& title = "'Barra aquecida'") {
  return n + "\r\n" + length + "\r\n100\r\n20\r\n50\r\n1.0E4\r\n1.2E-5\r\n2.0E11\r\n1.0E-4\r\n" + title + "\r\n";
}

// The records of a file, without their CR LF ends.
std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  EXPECT_EQ(from, bytes.size()) << "every record ends with CR LF";
  return lines;
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  std::string word;
  while (in >> word) values.push_back(std::strtod(word.c_str(), nullptr));
  return values;
}

// Largest |numerical - closed form| of a result table (x, closed form, numerical).
double largestTableError(const std::string& table) {
  double largest = 0.0;
  for (const std::string& row : records(table)) {
    const std::vector<double> v = numbers(row);
    EXPECT_EQ(v.size(), 3u) << row;
    if (v.size() == 3) largest = std::fmax(largest, std::fabs(v[2] - v[1]));
  }
  return largest;
}

// True for the text of C's "%.6e" of a finite positive or zero value: d.dddddde+dd.
bool isPercent6e(const std::string& word) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (word.size() < 12 || word.size() > 13 || !digit(word[0]) || word[1] != '.') return false;
  for (std::size_t i = 2; i < 8; ++i) {
    if (!digit(word[i])) return false;
  }
  if (word[8] != 'e' || (word[9] != '+' && word[9] != '-')) return false;
  for (std::size_t i = 10; i < word.size(); ++i) {
    if (!digit(word[i])) return false;
  }
  return true;
}

// A line of convergence.dat: n in decimal, then seven "%.6e" fields, one blank apart.
bool isDataLine(const std::string& line) {
  std::vector<std::string> words;
  std::size_t from = 0;
  for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', from)) {
    words.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  words.push_back(line.substr(from));
  if (words.size() != 8 || words[0].empty() || words[0].find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!isPercent6e(words[i])) return false;
  }
  return true;
}

TEST(Study, SmallStudyWritesTheTableTheDataAndThePlotAndLaunchesOnlyGnuplot) {
  Scratch s;
  s.put("dados.ent", heatedBar("11"));
  const RunResult r = s.run(studyBinary(), "--max-nodes 161");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.launches, "wgnuplot convergence.gnu\n") << "no editor, one plot";
  for (const char* name : {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat"}) EXPECT_FALSE(s.has(name)) << name;

  const std::vector<std::string> lines = records(s.get("convergence.dat"));
  ASSERT_EQ(lines.size(), 1u + 5u);
  EXPECT_EQ(lines[0], "# n dx error_T error_u error_e error_s error_force_left error_force_right");
  const int counts[] = {11, 21, 41, 81, 161};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(isDataLine(lines[k + 1])) << lines[k + 1];
    const std::vector<double> v = numbers(lines[k + 1]);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], counts[k]);
    EXPECT_EQ(v[1], std::strtod(lines[k + 1].substr(lines[k + 1].find(' ') + 1, 12).c_str(), nullptr));
    // The strain error falls by four from one grid to the next.
    if (k > 0) {
      EXPECT_NEAR(numbers(lines[k])[4] / v[4], 4.0, 0.01) << lines[k + 1];
    }
  }

  // Standard output: a heading line per table and one row per grid, same numbers.
  EXPECT_NE(r.output.find("Convergence study of 'Barra aquecida': 5 grids of 11 to 161 nodes\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Note:"), std::string::npos) << "a bar of unit length needs no note";
  EXPECT_NE(r.output.find("order s   order F left  order F right\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("       161  6.250000e-03"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("    2.000    2.000          2.000          2.000\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.substr(r.output.size() - 42), "Written: convergence.dat, convergence.gnu\n") << r.output;
  EXPECT_NE(r.output.find("Smallest stress error: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("grows again"), std::string::npos) << "no rounding rise below 10^4 nodes";

  const std::string script = s.get("convergence.gnu");
  EXPECT_NE(script.find("plot 'convergence.dat' using 2:($3/"), std::string::npos) << script;
  EXPECT_NE(script.find("'smallest stress error, n = 161'"), std::string::npos) << script;
}

TEST(Study, OneGridsStrainAndStressErrorsAreThoseOfZandovirsTables) {
  Scratch run;
  run.put("dados.ent", heatedBar("41"));
  putScripts(run);
  ASSERT_EQ(run.run(programBinary()).status, 0);
  Scratch study;
  study.put("dados.ent", heatedBar("41"));
  const RunResult r = study.run(studyBinary(), "--max-nodes=41");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<std::string> lines = records(study.get("convergence.dat"));
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<double> v = numbers(lines[1]);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0], 41);
  // The tables hold 16 significant digits; the study's %.6e holds 7: six must agree.
  const double strain = largestTableError(run.get("e.dat"));
  const double stress = largestTableError(run.get("s.dat"));
  EXPECT_NEAR(v[4] / strain, 1.0, 5e-6) << lines[1] << " vs " << strain;
  EXPECT_NEAR(v[5] / stress, 1.0, 5e-6) << lines[1] << " vs " << stress;
  EXPECT_GT(strain, 0.0);
  EXPECT_GT(stress, 0.0);
}

// The closed form is that of the bar given, so the scheme's orders and error
// constants do not depend on its length: 2 for every field, and the strain's error
// alpha Q dx^2 / (3k) at the ends on every grid.
TEST(Study, ALengthOtherThanOneShowsOrderTwoAndTheSameErrorConstants) {
  Scratch s;
  s.put("dados.ent", heatedBar("11", "2.5"));
  const RunResult r = s.run(studyBinary(), "--max-nodes 81");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.output.find("unit length"), std::string::npos) << r.output;
  const std::vector<std::string> lines = records(s.get("convergence.dat"));
  ASSERT_EQ(lines.size(), 1u + 4u) << "grids of 11, 21, 41 and 81 nodes";
  std::vector<double> previous;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<double> v = numbers(lines[i]);
    ASSERT_GE(v.size(), 6u) << lines[i];
    const double dx = v[1];
    // alpha = 1.2e-5, Q = 1e4, k = 50: the ends' strain error alpha Q dx^2 / (3k).
    EXPECT_NEAR(v[4] / (1.2e-5 * 1e4 * dx * dx / (3 * 50)), 1.0, 1e-6) << lines[i];
    EXPECT_NEAR(v[5] / (2e11 * 1.2e-5 * 1e4 * dx * dx / (3 * 50)), 1.0, 1e-6) << lines[i];
    if (!previous.empty()) {
      EXPECT_NEAR(std::log2(previous[4] / v[4]), 2.0, 1e-6) << lines[i];
    }
    previous = v;
  }
}

// The words of a line, split at runs of blanks.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The row of the printed table for a grid of n nodes, split into words.
std::vector<std::string> tableRow(const std::string& output, int n) {
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (w.size() >= 8 && w[0] == std::to_string(n) && w[1].find('e') != std::string::npos) return w;
  }
  return {};
}

// The points gnuplot draws for each curve of a script, by curve title: the script
// is loaded and plotted again into a table, with every digit.
std::map<std::string, std::vector<double>> plottedPoints(const Scratch& s, const std::string& script) {
  const std::string command = "cd " + shellQuote(s.dir.string()) +
                              " && gnuplot -e \"set terminal dumb; set output '/dev/null'; load '" + script +
                              "'; set format xy '%.17g'; set table 'points.txt'; replot; unset table\" 2>/dev/null";
  EXPECT_TRUE(shellSucceeds(command));
  std::map<std::string, std::vector<double>> points;
  std::istringstream in(s.get("points.txt"));
  std::string curve;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# Curve title: \"", 0) == 0) {
      curve = line.substr(16, line.rfind('"') - 16);
    } else if (!line.empty() && line[0] != '#' && !curve.empty()) {
      const std::vector<double> v = numbers(line);
      if (v.size() >= 2) points[curve].push_back(v[1]);
    }
  }
  return points;
}

// Largest |closed form| of a result table (x, closed form, numerical).
double largestClosedForm(const std::string& table) {
  double largest = 0.0;
  for (const std::string& row : records(table)) largest = std::fmax(largest, std::fabs(numbers(row).at(1)));
  return largest;
}

// The study as a user reads it, for a bar of length 2.5: the scheme is exact for T and
// u, so their order columns say "rounding" on every grid; the end forces fall with
// order 2 (their error is E A alpha Q dx^2 / (3k)); the picture plots each field's
// errors over its largest |closed form|, taken here from zandovir's own tables of the
// finest grid, whose nodes hold every coarser grid's.
TEST(Study, ABarOfLengthTwoAndAHalfReadsRoundingForTAndUOrderTwoForTheForcesAndPlotsRelativeErrors) {
  if (!shellSucceeds("command -v gnuplot >/dev/null")) GTEST_SKIP() << "gnuplot is not installed";
  Scratch s;
  s.put("dados.ent", heatedBar("11", "2.5"));
  const RunResult r = s.run(studyBinary(), "--batch --plots png --max-nodes 81");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(tableRow(r.output, 11).size(), 8u) << "the first grid has no orders\n" << r.output;
  for (const int n : {21, 41, 81}) {
    const std::vector<std::string> row = tableRow(r.output, n);
    ASSERT_EQ(row.size(), 14u) << n << "\n" << r.output;
    EXPECT_EQ(row[8], "rounding") << "order T, n = " << n;
    EXPECT_EQ(row[9], "rounding") << "order u, n = " << n;
    EXPECT_EQ(row[10], "2.000") << "order e, n = " << n;
    EXPECT_EQ(row[11], "2.000") << "order s, n = " << n;
    EXPECT_EQ(row[12], "2.000") << "order F left, n = " << n;
    EXPECT_EQ(row[13], "2.000") << "order F right, n = " << n;
  }
  EXPECT_NE(r.output.find("Written: convergence.dat, convergence.gnu, convergence.png\n"), std::string::npos)
      << r.output;
  EXPECT_NE(s.get("convergence.gnu").find("set ylabel 'error / largest |closed form| of the field (dimensionless)'"),
            std::string::npos);

  Scratch finest;
  finest.put("dados.ent", heatedBar("81", "2.5"));
  putScripts(finest);
  ASSERT_EQ(finest.run(programBinary(), "--batch").status, 0);
  const std::map<std::string, std::vector<double>> points = plottedPoints(s, "convergence.gnu");
  const std::vector<std::string> lines = records(s.get("convergence.dat"));
  ASSERT_EQ(lines.size(), 5u);
  const struct {
    const char* curve;
    const char* table;
    std::size_t column;
  } fields[] = {{"T", "T.dat", 2}, {"u", "u.dat", 3}, {"e", "e.dat", 4}, {"s", "s.dat", 5}};
  for (const auto& field : fields) {
    const double magnitude = largestClosedForm(finest.get(field.table));
    ASSERT_TRUE(points.count(field.curve) == 1) << field.curve;
    const std::vector<double>& plotted = points.at(field.curve);
    ASSERT_EQ(plotted.size(), 4u) << field.curve;
    for (std::size_t k = 0; k < 4; ++k) {
      const double error = numbers(lines[k + 1]).at(field.column);
      EXPECT_NEAR(plotted[k] / (error / magnitude), 1.0, 1e-12) << field.curve << ", grid " << k;
    }
  }
}

TEST(Study, AFileGridAboveTheLimitIsStudiedAlone) {
  Scratch s;
  s.put("dados.ent", heatedBar("51"));
  const RunResult r = s.run(studyBinary(), "--max-nodes 3");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(records(s.get("convergence.dat")).size(), 2u);
  EXPECT_NE(r.output.find("Convergence study of 'Barra aquecida': 1 grid of 51 nodes\n"), std::string::npos)
      << r.output;
}

struct CommandLineCase {
  const char* name;
  const char* args;
  int status;
  const char* shown;  // expected at the start of standard output (status 0) or in standard error
};

TEST(Study, CommandLine) {
  const CommandLineCase cases[] = {
      // name               args                       status  shown
      {"help",              "--help",                  0,      "Usage: zandovir-study [--max-nodes N]"},
      {"short help",        "-h",                      0,      "Usage: zandovir-study [--max-nodes N]"},
      {"help wins",         "--max-nodes 2 --help",    2,      "--max-nodes needs a whole number"},
      {"version",           "--version",               0,      "zandovir-study 1."},
      {"unknown",           "--fast",                  2,      "zandovir-study: unknown argument '--fast'"},
      {"no count",          "--max-nodes",             2,      "--max-nodes needs a whole number"},
      {"two nodes",         "--max-nodes 2",           2,      "--max-nodes needs a whole number"},
      {"not a number",      "--max-nodes=1e6",         2,      "--max-nodes needs a whole number"},
      {"beyond 32 bits",    "--max-nodes 2147483648",  2,      "--max-nodes needs a whole number"},
      {"no folder",         "--batch -C",              2,      "zandovir-study: -C needs a folder to work in"},
      {"missing folder",    "-C nowhere",              2,      "zandovir-study: cannot work in 'nowhere'"},
      {"unknown format",    "--plots bmp",             2,      "zandovir-study: --plots takes png, svg or pdf, not 'bmp'"},
  };
  for (const CommandLineCase& c : cases) {
    Scratch s;
    s.put("dados.ent", heatedBar("11"));
    const RunResult r = s.run(studyBinary(), c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(r.output.rfind(c.shown, 0), 0u) << c.name << ": " << r.output;
    } else {
      EXPECT_NE(r.errors.find(c.shown), std::string::npos) << c.name << ": " << r.errors;
    }
    EXPECT_FALSE(s.has("convergence.dat")) << c.name << ": nothing is studied";
    EXPECT_EQ(r.launches, "") << c.name;
  }
}

// For a script: no viewer, the picture beside the script, the files as always.
TEST(Study, BatchWithPicturesDrawsConvergenceAndLaunchesNothing) {
  if (!shellSucceeds("command -v gnuplot >/dev/null")) GTEST_SKIP() << "gnuplot is not installed";
  Scratch shown;
  shown.put("dados.ent", heatedBar("11"));
  ASSERT_EQ(shown.run(studyBinary(), "--max-nodes 161").status, 0);
  Scratch s;
  const fs::path inner = s.dir / "bar";
  fs::create_directories(inner);
  writeFile(inner / "dados.ent", heatedBar("11"));
  const RunResult r = s.run(studyBinary(), "--batch --plots png -C bar --max-nodes 161");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.launches, "");
  const std::string picture = readFile(inner / "convergence.png");
  EXPECT_EQ(picture.compare(0, 4, "\x89PNG"), 0);
  std::size_t ends = 0;
  for (std::size_t at = picture.find("IEND"); at != std::string::npos; at = picture.find("IEND", at + 1)) ++ends;
  EXPECT_EQ(ends, 1u);
  EXPECT_EQ(readFile(inner / "convergence.dat"), shown.get("convergence.dat"));
  EXPECT_EQ(readFile(inner / "convergence.gnu"), shown.get("convergence.gnu"));
  EXPECT_NE(r.output.find("\nWritten: convergence.dat, convergence.gnu, convergence.png\n"), std::string::npos)
      << r.output;
}

// The terminal's text follows the locale: the title's code page 1252 letters are
// shown in UTF-8 where the locale is UTF-8, as they are elsewhere; in the C locale
// the bytes 0x80-0x9F, which an 8-bit terminal takes as controls, are escaped; the
// files keep their bytes.
TEST(Study, TheTitleIsShownInTheLocalesEncoding) {
  const std::string data = "11\r\n1.0\r\n100\r\n20\r\n50\r\n1.0E4\r\n1.2E-5\r\n2.0E11\r\n1.0E-4\r\n'Tens\xE3o no a\xE7o \x80'\r\n";
  struct LocaleCase {
    const char* setting;
    const char* title;
  };
  for (const LocaleCase& c : {LocaleCase{"LC_ALL=C.UTF-8", "Tens\xC3\xA3o no a\xC3\xA7o \xE2\x82\xAC"},
                              LocaleCase{"LC_ALL=C", "Tens\xE3o no a\xE7o \\x80"}}) {
    SCOPED_TRACE(c.setting);
    Scratch s;
    s.put("dados.ent", data);
    const RunResult r = s.run(studyBinary(), "--batch --max-nodes 21", std::string("export ") + c.setting + ";");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output.rfind(std::string("Convergence study of '") + c.title + "': 2 grids", 0), 0u) << r.output;
    EXPECT_NE(s.get("convergence.gnu").find("Tens\xE3o no a\xE7o \x80"), std::string::npos);
  }
}

// --- Titles from a received case ------------------------------------------------

// The title gnuplot holds after loading a script, from its "show title": the text
// between the quotes, with gnuplot's escapes there (\" \\ and octal \ooo) undone.
std::string titleGnuplotHolds(const Scratch& s, const std::string& script) {
  const std::string command = "cd " + shellQuote(s.dir.string()) +
                              " && gnuplot -e \"set terminal dumb; set output '/dev/null'; load '" + script +
                              "'; show title\" 2>shown.txt >/dev/null";
  EXPECT_TRUE(shellSucceeds(command));
  const std::string shown = s.get("shown.txt");
  const std::size_t from = shown.find("title is \"");
  if (from == std::string::npos) return "(no title shown: " + shown + ")";
  std::string title;
  for (std::size_t at = from + 10; at < shown.size() && shown[at] != '"'; ++at) {
    if (shown[at] != '\\') {
      title += shown[at];
    } else if (at + 3 < shown.size() && shown[at + 1] >= '0' && shown[at + 1] <= '7') {
      title += static_cast<char>(std::stoi(shown.substr(at + 1, 3), nullptr, 8));
      at += 3;
    } else {
      title += shown[++at];
    }
  }
  return title;
}

// The first control byte of text as a terminal of that encoding would take it: C0
// but the line feed, DEL, and C1 (raw bytes 0x80-0x9F in the C locale, U+0080-U+009F
// in UTF-8); npos when there is none.
std::size_t firstControl(const std::string& text, bool utf8) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return at;
    if (!utf8 && byte >= 0x80 && byte <= 0x9F) return at;
    if (utf8 && byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return at;
  }
  return std::string::npos;
}

struct HostileTitle {
  const char* name;
  std::string record;  // line 10 of dados.ent
  std::string drawn;   // the title as gnuplot must hold it
  std::string shown;   // the title as the heading shows it in the C locale, when not as drawn
};

// A received case's title is only text: drawn as written (controls as blanks: a
// script record cannot hold them), shown on the terminal with its controls escaped,
// and nothing in it runs: the marker file that each command would make never appears,
// neither in the study nor when plain gnuplot runs the study's script.
TEST(Study, HostileTitlesAreDrawnAsWrittenAndRunNothing) {
  if (!shellSucceeds("command -v gnuplot >/dev/null")) GTEST_SKIP() << "gnuplot is not installed";
  const std::string controls = "e\x1b]0;x\x07 \x1b[2J \x9b" "2J \x85z\x7f";
  const HostileTitle cases[] = {
      // name                    record in dados.ent                            drawn, shown
      {"backquote",              "'Barra `touch pwned`'",                       "Barra `touch pwned`", ""},
      {"command substitution",   "'Barra $(touch pwned)'",                      "Barra $(touch pwned)", ""},
      {"leading apostrophe",     "'''Barra'' d''agua'",                         "'Barra' d'agua", ""},
      {"only an apostrophe",     "''''",                                        "'", ""},
      {"apostrophe then system", "'x'' ; system \"touch pwned\" ; '''",         "x' ; system \"touch pwned\" ; '", ""},
      {"doubled apostrophes",    "'x'''' . system(\"touch pwned\") . '''''",    "x'' . system(\"touch pwned\") . ''", ""},
      {"quote then backquote",   "'a\" . \"`touch pwned`\" . \"b'",             "a\" . \"`touch pwned`\" . \"b", ""},
      {"control bytes",          "'" + controls + "'",                          "e ]0;x   [2J \x9b" "2J \x85z ",
                                 "e\\x1B]0;x\\x07 \\x1B[2J \\x9B2J \\x85z\\x7F"},
  };
  for (const HostileTitle& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.put("dados.ent", heatedBar("11", "1.0", c.record));
    for (const bool utf8 : {false, true}) {
      const RunResult r = s.run(studyBinary(), "--batch --plots png --max-nodes 21",
                                utf8 ? "export LC_ALL=C.UTF-8;" : "export LC_ALL=C;");
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(firstControl(r.output, utf8), std::string::npos) << (utf8 ? "UTF-8: " : "C: ") << r.output;
      EXPECT_EQ(firstControl(r.errors, utf8), std::string::npos) << (utf8 ? "UTF-8: " : "C: ") << r.errors;
      if (!utf8) {
        const std::string shown = c.shown.empty() ? c.drawn : c.shown;
        EXPECT_EQ(r.output.rfind("Convergence study of '" + shown + "': 2 grids", 0), 0u) << r.output;
      }
      EXPECT_EQ(s.get("convergence.png").compare(0, 4, "\x89PNG"), 0);
      EXPECT_FALSE(s.has("pwned")) << "the study's drawing ran the title";
    }
    EXPECT_EQ(titleGnuplotHolds(s, "convergence.gnu"), c.drawn + ": largest |numerical - closed form| over the nodes");
    EXPECT_FALSE(s.has("pwned")) << "plain gnuplot on the script ran the title";
  }
}

// --- Failures: the same report and exit status as zandovir ----------------------

// A case with TL = 0, TR = 100 and the given node count, length, conductivity and source.
std::string badData(const std::string& n, const std::string& length, const std::string& k, const std::string& q) {
  return dataFile(n, length, "0", "100", k, q);
}

struct BadCase {
  const char* name;
  std::string data;      // dados.ent, or "-" for none
  bool tableWritten;     // the data were read: convergence.dat holds its header
  std::string prefix = "";
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class StudyFailures : public ::testing::TestWithParam<BadCase> {};

// zandovir's errors without the lines about its own files (their size beforehand,
// and what a failure left of them): the study writes other files.
std::string withoutRunFileLines(const std::string& errors) {
  std::string kept;
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string line = errors.substr(at, end - at);
    const bool runFiles = line.find(": this run writes ") != std::string::npos ||
                          line.find(": warning: this run's files need ") != std::string::npos ||
                          line.find(" cut short by this failure") != std::string::npos;
    if (!runFiles) kept += line;
    at = end;
  }
  return kept;
}

TEST_P(StudyFailures, GiveZandovirsReportAndExitStatus) {
  const BadCase& c = GetParam();
  if (c.prefix.find("ulimit -v") != std::string::npos && builtWithAddressSanitizer()) {
    GTEST_SKIP() << "an AddressSanitizer build cannot start under ulimit -v";
  }
  Scratch run;
  Scratch study;
  if (c.data != "-") {
    run.put("dados.ent", c.data);
    study.put("dados.ent", c.data);
  }
  putScripts(run);
  const RunResult expected = run.run(programBinary(), "", c.prefix);
  const RunResult actual = study.run(studyBinary(), "--max-nodes 100", c.prefix);
  ASSERT_EQ(expected.status, 1) << expected.errors;
  EXPECT_EQ(actual.status, expected.status);
  EXPECT_EQ(actual.errors, withoutRunFileLines(expected.errors));
  EXPECT_EQ(study.has("dados.ent"), run.has("dados.ent")) << "a missing file is created empty by both";
  EXPECT_EQ(study.has("convergence.dat"), c.tableWritten);
  if (c.tableWritten) {
    EXPECT_EQ(records(study.get("convergence.dat")).size(), 1u) << "the header alone: the first grid failed";
  }
  EXPECT_FALSE(study.has("convergence.gnu"));
  EXPECT_EQ(actual.launches, "") << "no plot after a failure";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyFailures,
    ::testing::Values(
        BadCase{"MissingData", "-", false},
        BadCase{"NineValues", "51\n1.0\n0\n100\n45\n0\n1.2e-5\n2.1e11\n1e-4\n", false},
        BadCase{"RealNodeCount", badData("10.5", "1", "45", "0"), false},
        BadCase{"TwoNodes", badData("2", "1", "45", "0"), false},
        BadCase{"BadReal", badData("11", "1.5.2", "45", "0"), false},
        BadCase{"OneNode", badData("1", "1", "45", "0"), true},
        BadCase{"OneNodeNoLength", badData("1", "0", "45", "0"), true},
        BadCase{"NoConductivity", badData("11", "1", "0", "5"), true},
        BadCase{"NoLength", badData("11", "0", "45", "0"), true},
        BadCase{"StressOverflow", "11\n1\n0\n100\n45\n0\n1\n1e308\n1\n'x'\n", true},
        BadCase{"SquareOverflow", badData("11", "1e160", "45", "0"), true},
        BadCase{"HugeNodeCount", badData("2000000000", "1", "45", "0"), true}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Started with its standard descriptors closed, the study must not let the next file
// it opens take descriptor 2: the report would be written into dados.ent.
TEST(Study, ClosedStandardDescriptorsLeaveTheDataFileUnchanged) {
  for (const char* closes : {"exec 2>&-;", "exec 0<&- 1>&- 2>&-;"}) {
    SCOPED_TRACE(closes);
    const std::string data = badData("11", "1.5.2", "45", "0");
    Scratch s;
    s.put("dados.ent", data);
    const RunResult r = s.run(studyBinary(), "--max-nodes 100", std::string("sh -c '") + closes + " exec env \"$@\"' sh");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "") << "the report went to the null device";
    EXPECT_EQ(s.get("dados.ent"), data) << "a file only read never changes";
    EXPECT_FALSE(s.has("convergence.dat"));
  }
}

// One grid's arrays at a time: under 200 MB of address space the grid of 2^20 + 1
// nodes (126 MB) still fits after all the smaller ones, which it would not if their
// arrays were kept; the next one (252 MB) does not.
TEST(Study, StorageRunningOutOnALargeGridKeepsTheRowsOfTheSmallerOnes) {
  if (builtWithAddressSanitizer()) GTEST_SKIP() << "an AddressSanitizer build cannot start under ulimit -v";
  Scratch s;
  s.put("dados.ent", heatedBar("3"));
  const RunResult r = s.run(studyBinary(), "", "ulimit -v 200000;");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6772\n- insufficient memory: 251658360 bytes of arrays cannot be obtained\n"
                      "in reserving the arrays: 2097153 grid points need 0.3 GB of memory; "
                      "fewer grid points need proportionally less\n");
  const std::vector<std::string> lines = records(s.get("convergence.dat"));
  ASSERT_EQ(lines.size(), 1u + 20u) << "the grids of 3 to 1048577 nodes";
  EXPECT_EQ(lines.back().substr(0, 8), "1048577 ");
  EXPECT_NE(r.output.find("   1048577 "), std::string::npos) << "the rows shown before the failure stay shown";
  EXPECT_FALSE(s.has("convergence.gnu"));
  EXPECT_EQ(r.launches, "");
}

}  // namespace
}  // namespace zandovir::study
