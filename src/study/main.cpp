// Entry of zandovir-study: solves the case of dados.ent in the current folder on
// nested grids and shows how the error falls with dx, and where rounding takes over.
//
// Command line: zandovir-study [--max-nodes N] | --help | --version
#include <cstdio>
#include <cstring>
#include <vector>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/run_sequence.h"
#include "run/problem_data_file.h"
#include "solver/solve_case.h"
#include "study/convergence.h"
#include "textio/failure.h"
#include "textio/fixed_width.h"
#include "textio/text_file.h"

namespace {

using zandovir::study::GridErrors;

constexpr const char kUsage[] =
    "Usage: zandovir-study [--max-nodes N]\n"
    "       zandovir-study --help | --version\n"
    "\n"
    "Solves the case of dados.ent in the current folder, as zandovir does, on nested\n"
    "grids of (n0 - 1) * 2^k + 1 nodes, from the file's node count n0 up to N nodes\n"
    "(default 4194305 = 2^22 + 1). For each grid it prints the largest\n"
    "|numerical - closed form| of T, u, e and s over the nodes, the errors of the two\n"
    "end forces and the observed orders log2(error_k / error_k+1), writes the same\n"
    "numbers to convergence.dat and a log-log plot of them to convergence.gnu, and\n"
    "runs 'wgnuplot convergence.gnu'.\n"
    "\n"
    "Exit status: 0 after a study, 1 after a failure report (as zandovir), 2 after a\n"
    "wrong command line.\n";

// Writes text to standard output at once: a failure report ends the process without
// flushing, and the rows shown so far must stay shown.
void show(const char* text, std::size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

void showText(const char* text) { show(text, std::strlen(text)); }

// Parses the command line into *maxNodes; returns -1 to go on, else the exit status.
int parseArguments(int argc, char** argv, std::int32_t* maxNodes) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      showText(kUsage);
      return 0;
    }
    if (std::strcmp(argument, "--version") == 0) {
      showText("zandovir-study " ZANDOVIR_VERSION "\n");
      return 0;
    }
    const char* value = nullptr;
    if (std::strcmp(argument, "--max-nodes") == 0) {
      value = i + 1 < argc ? argv[++i] : nullptr;
    } else if (std::strncmp(argument, "--max-nodes=", 12) == 0) {
      value = argument + 12;
    } else {
      std::fprintf(stderr, "zandovir-study: unknown argument '%s'\n\n%s", argument, kUsage);
      return 2;
    }
    if (!zandovir::study::parseNodeLimit(value, maxNodes)) {
      std::fprintf(stderr, "zandovir-study: --max-nodes needs a whole number of nodes from 3 to 2147483647\n");
      return 2;
    }
  }
  return -1;
}

// The title's significant characters: up to its first zero byte (a title never
// read holds zero bytes), without trailing blanks.
std::size_t titleLength(const char (&title)[100]) {
  const void* zero = std::memchr(title, '\0', sizeof title);
  const std::size_t stored = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - title)
                                             : sizeof title;
  return zandovir::trimmedLength(title, stored);
}

// Writes one record (text plus CR LF) to an open file.
void putRecord(zandovir::TextFile& file, const char* text, std::size_t length) {
  zandovir::putBytes(file, text, length);
  zandovir::endRecord(file);
}

// Writes convergence.gnu whole through `script` (closed on entry): it is the
// study's own script.
void writeScript(zandovir::TextFile& script, const std::vector<GridErrors>& grids, const char (&title)[100]) {
  char text[8192];
  const std::size_t length = zandovir::study::formatScript(grids, title, titleLength(title), text, sizeof text);
  zandovir::openTextFile(script, "convergence.gnu");
  zandovir::putBytes(script, text, length);
  zandovir::closeTextFile(script);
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
  showText("Written: convergence.dat, convergence.gnu\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t maxNodes = zandovir::study::kDefaultMaxNodes;
  const int status = parseArguments(argc, argv, &maxNodes);
  if (status >= 0) return status;

  // The study's files, one open at a time: dados.ent, convergence.dat, convergence.gnu.
  // A failure ends the process with the file still in place, and the exit sequence
  // writes out what it holds.
  zandovir::TextFile file;

  // As in a run, before any file is opened: standard descriptors on the null device
  // where they were closed (or the next file would take descriptor 2 and receive the
  // failure report), a file-size limit as a failing write, and an interruption that
  // writes out convergence.dat's buffered rows before the process ends.
  zandovir::platform::guardProcess(zandovir::writeOutOpenFilesNow);

  // The run's arithmetic and reader: the same traps and the same reports.
  zandovir::setUpRunArithmetic();
  zandovir::DataOrigins origins;
  const zandovir::ProblemData data = zandovir::readProblemData(file, origins);
  zandovir::tellAboutCase(data, origins);
  const std::vector<std::int32_t> counts = zandovir::study::nestedNodeCounts(data.nodeCount, maxNodes);

  char line[512];
  char title[sizeof data.title];
  const int shownTitle = static_cast<int>(zandovir::study::printableTitle(data.title, titleLength(data.title), title));
  int length = counts.size() == 1
                   ? std::snprintf(line, sizeof line, "Convergence study of '%.*s': 1 grid of %d nodes\n", shownTitle,
                                   title, static_cast<int>(counts.front()))
                   : std::snprintf(line, sizeof line, "Convergence study of '%.*s': %zu grids of %d to %d nodes\n",
                                   shownTitle, title, counts.size(), static_cast<int>(counts.front()),
                                   static_cast<int>(counts.back()));
  show(line, static_cast<std::size_t>(length));
  showText("Largest |numerical - closed form| over the nodes; orders are log2 of the ratio to the grid before.\n\n");
  length = static_cast<int>(zandovir::study::formatTableHeader(line, sizeof line));
  show(line, static_cast<std::size_t>(length));

  // The table goes to disk row by row, so that a failure on a large grid keeps the
  // rows of the smaller ones.
  zandovir::TextFile& table = file;
  zandovir::openTextFile(table, "convergence.dat");
  putRecord(table, line, zandovir::study::formatDataHeader(line, sizeof line));

  std::vector<GridErrors> grids;
  for (const std::int32_t n : counts) {
    zandovir::ProblemData grid = data;
    grid.nodeCount = n;
    zandovir::watchSolve(grid, origins);  // a failure names this grid's size
    grids.push_back(zandovir::study::studyGrid(grid));
    putRecord(table, line, zandovir::study::formatDataLine(grids.back(), line, sizeof line));
    const GridErrors* coarser = grids.size() > 1 ? &grids[grids.size() - 2] : nullptr;
    show(line, zandovir::study::formatTableRow(grids.back(), coarser, line, sizeof line));
  }
  zandovir::endSolveWatch();
  zandovir::closeTextFile(table);
  writeScript(file, grids, data.title);
  showSummary(grids);

  const bool launched = zandovir::runCommand("wgnuplot convergence.gnu");
  static_cast<void>(launched);  // a viewer that cannot start is not a failure
  zandovir::platform::suspendTraps(true);
  if (std::ferror(stdout) != 0) {
    std::fprintf(stderr, "zandovir-study: the table could not be written to standard output\n");
    return 1;
  }
  return 0;
}
