// The run's files and viewers: the report, the result tables, the plot scripts and
// the command runner.
#pragma once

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
void refreshPlotScript(TextFile& script, const char* fileName, const RunLabels& labels);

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

// The layouts of the output records, as the program stores them (code page 1252).
extern const char kHeaderLayout[];
extern const char kRowLayout[];
extern const char kPlotTitleLayout[];
extern const char kForceLayout[];
const char* headingLayout(Field field);

}  // namespace zandovir
