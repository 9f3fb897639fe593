// The run's files and viewers: the report, the result tables, the plot scripts and
// the command runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/run_labels.h"
#include "records/solution_fields.h"
#include "textio/text_file.h"

namespace zandovir {

// Opens saida.txt and writes its header from the case label and the time label.
void openReport(TextFile& report, const RunLabels& labels);
// Writes the four heading records of a field to the report.
void writeFieldHeading(TextFile& report, Field field);
// Writes the end-force block and closes the report.
void finishReport(TextFile& report, const SolutionFields& fields);

// Writes the table file of a field (one row per node) through `table` (closed on
// entry and on return) and the same rows, after the field's heading, to the report.
// Precondition: the three arrays have the same length.
void writeResultTable(TextFile& table, const char* fileName, TextFile& report, Field field,
                      std::span<const double> coordinates, std::span<const double> closedForm,
                      std::span<const double> numerical);

// Told while a table is written, every few thousand rows: the table's name, the
// rows written and all its rows. It must be cheap; nullptr for nothing.
using TableProgress = void (*)(const char* table, std::uint64_t done, std::uint64_t rows);
void setTableProgress(TableProgress progress);

// Keeps the first six records of a plot script and writes the title record and
// "replot" after them, through `script` (closed on entry and on return).
//
// The title record is "set title '" and the whole 112-character case label, its
// trailing blanks included, in which each apostrophe is written twice: gnuplot's
// own escape inside an apostrophe string, so that nothing in a title can end the
// string and run as a command. No byte is cut: the record is 123 characters long
// and one more for each apostrophe of the label (235 at most), so a doubled pair
// is never split. A label without an apostrophe gives the record it always had.
void refreshPlotScript(TextFile& script, const char* fileName, const RunLabels& labels);

// Room for the case label with every byte of it an apostrophe, doubled.
inline constexpr std::size_t kPlotTitleCapacity = 2 * sizeof RunLabels{}.caseLabel;

// The case label as the title record holds it: each apostrophe doubled, every other
// byte as it stands. Returns its length, 112 and one more per apostrophe.
std::size_t plotTitleText(const char (&caseLabel)[112], char (&out)[kPlotTitleCapacity]);

// Runs a command text (trailing blanks dropped) through the command interpreter and
// waits; returns the command's exit status, -1 when the interpreter could not start.
int runCommand(std::string_view command);

// Draws the plot script `script` (T.gnu) with the user's gnuplot into the picture
// beside it (T.png), as `format` ("png", "svg" or "pdf"), exactly one image titled
// as the script is; gnuplot's own message, naming the script, goes to standard
// error. False when no picture was written.
bool drawPlotScript(const char* format, const char* script);

// Whether pictures of `format` can be drawn here (gnuplot with that terminal): true,
// or false with one line on standard error that says what is missing.
bool canDrawPlots(const char* format);


}  // namespace zandovir
