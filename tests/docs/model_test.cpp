// The worked case of docs/model.md, run: its dados.ent given to the built program,
// and every number of its three tables (closed form, difference solution, end
// forces) read from the page's text and compared with the run's tables and report.
#include <gtest/gtest.h>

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

std::string modelPage() { return readFile(sourceFolder() / "docs/model.md"); }

// The cells of a Markdown table row, trimmed: "| a | b |" gives {"a", "b"}.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t at = row.find('|') + 1;
  for (std::size_t bar = row.find('|', at); bar != std::string::npos; bar = row.find('|', at)) {
    std::string cell = row.substr(at, bar - at);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
    at = bar + 1;
  }
  return cells;
}

// The table that follows "<!-- checked: NAME -->": its header's cells, then each
// row's (the |---| line left out). Empty if there is none.
std::vector<std::vector<std::string>> table(const std::string& page, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t marker = page.find("<!-- checked: " + name + " -->");
  if (marker == std::string::npos) return rows;
  std::istringstream lines(page.substr(page.find('\n', marker) + 1));
  std::string line;
  while (std::getline(lines, line) && !line.empty() && line[0] == '|') {
    if (line.find("---") == std::string::npos) rows.push_back(cellsOf(line));
  }
  return rows;
}

// A number as the page writes it: a minus sign (U+2212) or a hyphen, digits.
double numberIn(const std::string& cell) {
  const std::string minus = "\u2212";
  const bool negative = cell.compare(0, minus.size(), minus) == 0;
  const char* digits = cell.c_str() + (negative ? minus.size() : 0);
  char* end = nullptr;
  const double value = std::strtod(digits, &end);
  EXPECT_TRUE(end != digits && *end == '\0') << "not a number: \"" << cell << "\"";
  return negative ? -value : value;
}

// What a column heading such as "u (µm)" stands for: the table file of its field
// ("" for x and the node number) and the factor from its unit to the file's.
struct Column {
  std::string file;
  double scale = 1.0;
  bool isX = false;
};

Column columnFor(const std::string& heading) {
  struct Known {
    const char* heading;
    Column column;
  };
  // clang-format off
  const Known known[] = {
    {"node i",          {"",      1.0,  false}},
    {"x (m)",           {"",      1.0,  true}},
    {"T (\u00B0C)",     {"T.dat", 1.0,  false}},
    {"u (\u00B5m)",     {"u.dat", 1e-6, false}},
    {"\u03B5 (\u00B5m/m)", {"e.dat", 1e-6, false}},
    {"\u03C3 (MPa)",    {"s.dat", 1e6,  false}},
  };
  // clang-format on
  for (const Known& k : known) {
    if (heading == k.heading) return k.column;
  }
  ADD_FAILURE() << "a column the test does not know: \"" << heading << "\"";
  return {};
}

// Column `column` (0: x, 1: closed form, 2: numerical) of a table file's bytes.
std::vector<double> columnOf(const std::string& bytes, int column) {
  std::vector<double> values;
  for (std::size_t at = 0; at + 74 <= bytes.size(); at += 74) values.push_back(tableField(bytes.substr(at + 24 * column, 24)));
  return values;
}

// The page's numbers are rounded by hand to a few digits; the run's carry rounding in
// their last digits. Both agree to 1e-9 of the column's largest value.
void expectTableMatches(const Scratch& s, const std::vector<std::vector<std::string>>& rows, int column,
                        const std::string& name) {
  ASSERT_GE(rows.size(), 2u) << "docs/model.md has no table after <!-- checked: " << name << " -->";
  const std::vector<std::string>& headings = rows[0];
  const std::size_t nodes = rows.size() - 1;
  for (std::size_t c = 0; c < headings.size(); ++c) {
    const Column meaning = columnFor(headings[c]);
    if (meaning.file.empty() && !meaning.isX) continue;
    const std::string bytes = s.get(meaning.isX ? "T.dat" : meaning.file);
    const std::vector<double> run = columnOf(bytes, meaning.isX ? 0 : column);
    ASSERT_EQ(run.size(), nodes) << name << ": " << headings[c] << " has one row per node";
    double largest = 0.0;
    for (std::size_t r = 1; r < rows.size(); ++r) largest = std::max(largest, std::fabs(numberIn(rows[r][c]) * meaning.scale));
    for (std::size_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), headings.size()) << name << " row " << r;
      EXPECT_EQ(numberIn(rows[r][0]), static_cast<double>(r)) << name << ": rows in node order";
      const double shown = numberIn(rows[r][c]) * meaning.scale;
      EXPECT_NEAR(run[r - 1], shown, largest * 1e-9) << name << ", node " << r << ", " << headings[c];
    }
  }
}

class WorkedCase : public ::testing::Test {
 protected:
  Scratch s;
  std::string page = modelPage();
  void SetUp() override {
    const std::string data = checkedBlock(page, "worked-data");
    ASSERT_FALSE(data.empty()) << "docs/model.md has no dados.ent after <!-- checked: worked-data -->";
    std::string crlf;
    for (const char c : data) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    s.put("dados.ent", crlf);
    for (const char* field : {"T", "u", "e", "s"}) {
      s.put(std::string(field) + ".gnu", readFile(sourceFolder() / "examples" / (std::string(field) + ".gnu")));
    }
    const RunResult r = s.run(programBinary(), "--batch");
    ASSERT_EQ(r.status, 0) << r.errors;
  }
};

TEST_F(WorkedCase, TheClosedFormTableIsTheRunsClosedFormColumn) {
  expectTableMatches(s, table(page, "worked-closed"), 1, "worked-closed");
}

TEST_F(WorkedCase, TheDifferenceSolutionTableIsTheRunsNumericalColumn) {
  expectTableMatches(s, table(page, "worked-numeric"), 2, "worked-numeric");
}

TEST_F(WorkedCase, TheEndForcesAreTheReportsLastFourValues) {
  const std::vector<std::vector<std::string>> rows = table(page, "worked-forces");
  ASSERT_EQ(rows.size(), 3u) << "a heading, then the left and the right end";
  ASSERT_EQ(rows[1][0], "left");
  ASSERT_EQ(rows[2][0], "right");
  ASSERT_EQ(rows[0][1], "closed form");
  ASSERT_EQ(rows[0][2], "numerical");
  // The report ends with closed-form left, numerical left, closed-form right,
  // numerical right, one a record.
  const std::string report = s.get("saida.txt");
  std::vector<double> forces;
  std::size_t end = report.size();
  for (int k = 0; k < 4; ++k) {
    const std::size_t start = report.rfind("\r\n", end - 3) + 2;
    forces.insert(forces.begin(), tableField(report.substr(start, 24)));
    end = start;
  }
  const double shown[] = {numberIn(rows[1][1]), numberIn(rows[1][2]), numberIn(rows[2][1]), numberIn(rows[2][2])};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(forces[k], shown[k], std::fabs(shown[k]) * 1e-9) << "force " << k;
}

TEST(ModelPage, IsLinkedFromTheReadmeAndNamedInTheManualPage) {
  EXPECT_NE(readFile(sourceFolder() / "README.md").find("(docs/model.md)"), std::string::npos);
  EXPECT_NE(readFile(sourceFolder() / "docs/man/zandovir.1").find("docs/model.md"), std::string::npos);
}

}  // namespace
}  // namespace zandovir::test
