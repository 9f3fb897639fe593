// Entry of zandovir-study: solves the case of dados.ent in the current folder on
// nested grids and shows how the error falls with dx, and where rounding takes over.
// Its command line: study/arguments.h.
#include <cstdio>
#include <cstring>
#include <vector>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/case_warnings.h"
#include "run/problem_data_file.h"
#include "run/program_start.h"
#include "solver/solve_case.h"
#include "study/arguments.h"
#include "study/convergence.h"
#include "study/title_text.h"
#include "textio/code_page.h"
#include "textio/failure.h"
#include "textio/fixed_width.h"
#include "textio/shown_text.h"
#include "textio/text_file.h"

namespace {

using zandovir::study::GridErrors;

// Writes text to standard output at once: a failure report ends the process without
// flushing, and the rows shown so far must stay shown.
void show(const char* text, std::size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

void showText(const char* text) { show(text, std::strlen(text)); }

// The case title as the terminal shows it: no trailing blanks, controls escaped,
// and in the locale's encoding (code page 1252 converted to UTF-8 there).
std::size_t shownTitle(const char (&title)[100], char* out, std::size_t capacity) {
  const std::size_t length = zandovir::study::titleLength(title, sizeof title);
  return zandovir::shownText(title, length, zandovir::platform::textIsUtf8(), out, capacity);
}

// Writes one record (text plus CR LF) to an open file.
void putRecord(zandovir::TextFile& file, const char* text, std::size_t length) {
  zandovir::putBytes(file, text, length);
  zandovir::endRecord(file);
}

// Writes convergence.gnu whole through `script` (closed on entry): it is the
// study's own script, its title in the files' code page.
void writeScript(zandovir::TextFile& script, const std::vector<GridErrors>& grids, const char (&title)[100]) {
  char text[8192];
  const std::size_t titleLength = zandovir::study::titleLength(title, sizeof title);
  const std::size_t length = zandovir::study::formatScript(grids, title, titleLength, text, sizeof text);
  zandovir::openTextFile(script, "convergence.gnu");
  zandovir::putBytes(script, text, length);
  zandovir::closeTextFile(script);
}

// The heading of the study: the case and its grids, then the table's headings.
void showHeading(const zandovir::ProblemData& data, const std::vector<std::int32_t>& counts) {
  char title[400];
  const int titleLength = static_cast<int>(shownTitle(data.title, title, sizeof title));
  char line[600];
  const int length =
      counts.size() == 1
          ? std::snprintf(line, sizeof line, "Convergence study of '%.*s': 1 grid of %d nodes\n", titleLength, title,
                          static_cast<int>(counts.front()))
          : std::snprintf(line, sizeof line, "Convergence study of '%.*s': %zu grids of %d to %d nodes\n",
                          titleLength, title, counts.size(), static_cast<int>(counts.front()),
                          static_cast<int>(counts.back()));
  show(line, static_cast<std::size_t>(length));
  showText("Largest |numerical - closed form| over the nodes; orders are log2 of the ratio to the grid before,\n"
           "or \"rounding\" where the error has been rounding alone on every grid so far (at most n^2\n"
           "machine epsilons times the largest |closed form|), as it is where the scheme is exact.\n\n");
  show(line, zandovir::study::formatTableHeader(line, sizeof line));
}

void showSummary(const std::vector<GridErrors>& grids) {
  const int smallest = zandovir::study::smallestStressError(grids);
  char line[256];
  if (smallest >= 0) {
    const GridErrors& best = grids[static_cast<std::size_t>(smallest)];
    // Only a clear rise is put down to rounding.
    const bool rises = zandovir::study::risesAfter(grids, smallest);
    const int length = std::snprintf(line, sizeof line, "\nSmallest stress error: %.6e at n = %d%s\n", best.stress,
                                     static_cast<int>(best.nodeCount),
                                     rises ? "; it grows again on the finer grids, where rounding in the solves "
                                             "outweighs the scheme's error"
                                           : "");
    show(line, static_cast<std::size_t>(length));
  }
}

// Every file the study made; `picture` is the picture's format, or null for none.
void showWritten(const char* picture) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, "Written: convergence.dat, convergence.gnu%s%s\n",
                                   picture != nullptr ? ", convergence." : "", picture != nullptr ? picture : "");
  show(line, static_cast<std::size_t>(length));
}

// Solves every grid, one grid's arrays at a time, writing convergence.dat row by row
// through `table` (closed on entry and on return) so that a failure on a large grid
// keeps the rows of the smaller ones, and showing each row as it comes.
std::vector<GridErrors> studyGrids(zandovir::TextFile& table, const zandovir::ProblemData& data,
                                   const zandovir::DataOrigins& origins, const std::vector<std::int32_t>& counts) {
  char line[512];
  zandovir::openTextFile(table, "convergence.dat");
  putRecord(table, line, zandovir::study::formatDataHeader(line, sizeof line));
  std::vector<GridErrors> grids;
  zandovir::watchSolve(data, origins);
  for (const std::int32_t n : counts) {
    grids.push_back(zandovir::study::studyGrid(data, n));
    putRecord(table, line, zandovir::study::formatDataLine(grids.back(), line, sizeof line));
    show(line, zandovir::study::formatTableRow(grids, grids.size() - 1, line, sizeof line));
  }
  zandovir::endSolveWatch();
  zandovir::closeTextFile(table);
  return grids;
}

// The picture asked for, the list of files made, then the viewer, unless the study
// runs for a script; returns the exit status of a study that completed.
int showResults(const zandovir::RunOptions& options) {
  int exitStatus = 0;
  bool drawn = false;
  if (options.plots != zandovir::PlotFormat::none) {
    drawn = zandovir::drawPlotScript(zandovir::plotFormatName(options.plots), "convergence.gnu");
    if (!drawn) {
      std::fprintf(stderr, "zandovir-study: the study is complete, but its picture could not be drawn (see above)\n");
      exitStatus = zandovir::kPicturesMissing;
    }
  }
  showWritten(drawn ? zandovir::plotFormatName(options.plots) : nullptr);
  if (!options.batch) {
    const int status = zandovir::runCommand("wgnuplot convergence.gnu");
    static_cast<void>(status);  // a viewer that cannot start is not a failure
  }
  if (std::ferror(stdout) != 0) {
    std::fprintf(stderr, "zandovir-study: the table could not be written to standard output\n");
    exitStatus = 1;
  }
  return exitStatus;
}

// Why --strict stopped the study, after its warnings.
void refuseStudyForWarnings(int /*warnings*/) {
  std::fprintf(stderr, "zandovir-study: --strict: the study stops for the warnings above; no file was written\n");
}

// The study, once started (the arithmetic set up), on grids of up to maxNodes nodes.
int studyBody(const zandovir::RunOptions& options, std::int32_t maxNodes) {
  // The study's files, one open at a time: dados.ent, convergence.dat, convergence.gnu.
  zandovir::TextFile file;
  zandovir::DataOrigins origins;
  const zandovir::ProblemData data = zandovir::readProblemData(file, origins);
  zandovir::tellAboutCase(data, origins);
  if (zandovir::strictStops(options)) return zandovir::kStrictRefusal;
  const std::vector<std::int32_t> counts = zandovir::study::nestedNodeCounts(data.nodeCount, maxNodes);
  showHeading(data, counts);
  // A trap in the study ends it here, with its open file in place.
  std::vector<GridErrors> grids;
  auto computation = [&] {
    grids = studyGrids(file, data, origins, counts);
    writeScript(file, grids, data.title);
    showSummary(grids);
  };
  zandovir::reportingTraps(computation);
  const int status = showResults(options);
  zandovir::platform::suspendTraps(true);
  zandovir::platform::repeatNotices();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 0 ? argc - 1 : 0;
  std::int32_t maxNodes = zandovir::study::kDefaultMaxNodes;
  zandovir::ProgramStart program;
  program.name = "zandovir-study";
  program.help = zandovir::study::studyHelpText();
  program.version = zandovir::study::studyVersionText();
  program.ownOptions = zandovir::study::studyOptions(&maxNodes);
  program.body = [&maxNodes](const zandovir::RunOptions& options) { return studyBody(options, maxNodes); };
  program.strictRefusal = refuseStudyForWarnings;
  return zandovir::startProgram(program, count, count > 0 ? argv + 1 : nullptr);
}
