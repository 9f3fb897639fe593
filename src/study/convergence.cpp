#include "study/convergence.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "solver/solve_case.h"
#include "solver/fields.h"

namespace zandovir::study {
namespace {

// The study's own arithmetic (differences, ratios, logarithms, formatting) must not
// end the program: the traps are for the run's operations only. Each entry point
// below turns them off while it works, and back on as the program keeps them
// between its own steps.
using platform::Traps;
using platform::TrapsGuard;

double largestDifferenceUnguarded(const double* numerical, const double* closedForm, std::int32_t n) {
  double largest = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double difference = std::fabs(numerical[i] - closedForm[i]);
    // A NaN never wins a comparison; keep it visible instead of dropping it.
    if (difference > largest || std::isnan(difference)) largest = difference;
    if (std::isnan(largest)) break;
  }
  return largest;
}

bool orderUnguarded(double coarse, double fine, double* order) {
  if (!(std::isfinite(coarse) && std::isfinite(fine) && coarse > 0.0 && fine > 0.0)) return false;
  *order = std::log2(coarse / fine);
  return true;
}

// Appends formatted text at out + *length, never past capacity (kept terminated).
template <typename... Args>
void appendf(char* out, std::size_t capacity, std::size_t* length, const char* format, Args... args) {
  if (*length >= capacity) return;
  const int written = std::snprintf(out + *length, capacity - *length, format, args...);
  if (written < 0) return;
  const std::size_t room = capacity - *length - 1;
  *length += static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room;
}

void appendOrder(char* out, std::size_t capacity, std::size_t* length, double coarse, double fine) {
  double order = 0.0;
  if (orderUnguarded(coarse, fine, &order)) {
    appendf(out, capacity, length, "%9.3f", order);
  } else {
    appendf(out, capacity, length, "%9s", "-");
  }
}

}  // namespace

std::vector<std::int32_t> nestedNodeCounts(std::int32_t firstNodeCount, std::int32_t maxNodes) {
  std::vector<std::int32_t> counts{firstNodeCount};
  if (firstNodeCount < 3) return counts;
  const std::int64_t intervals = std::int64_t{firstNodeCount} - 1;
  for (int level = 1; level < 32; ++level) {
    const std::int64_t next = (intervals << level) + 1;  // below 2^63: intervals < 2^31, level < 32
    if (next > maxNodes) break;
    counts.push_back(static_cast<std::int32_t>(next));
  }
  return counts;
}

double largestDifference(const double* numerical, const double* closedForm, std::int32_t n) {
  const TrapsGuard off(Traps::off);
  return largestDifferenceUnguarded(numerical, closedForm, n);
}

GridErrors measureGrid(const SolutionFields& fields) {
  const TrapsGuard off(Traps::off);
  const std::int32_t n = static_cast<std::int32_t>(nodeCountOf(fields));
  GridErrors grid;
  grid.nodeCount = n;
  grid.dx = fields.dx;
  grid.temperature = largestDifferenceUnguarded(fields.tNumeric.data(), fields.tAnalytic.data(), n);
  grid.displacement = largestDifferenceUnguarded(fields.uNumeric.data(), fields.uAnalytic.data(), n);
  grid.strain = largestDifferenceUnguarded(fields.eNumeric.data(), fields.eAnalytic.data(), n);
  grid.stress = largestDifferenceUnguarded(fields.sNumeric.data(), fields.sAnalytic.data(), n);
  grid.forceLeft = std::fabs(fields.forceLeftNumeric - fields.forceLeftAnalytic);
  grid.forceRight = std::fabs(fields.forceRightNumeric - fields.forceRightAnalytic);
  return grid;
}

GridErrors studyGrid(const ProblemData& data, std::int32_t nodeCount) {
  SolutionFields fields;
  TridiagonalSystem system;
  // The same allocation, operations and order as a run, so the same failures.
  createFields(nodeCount, fields, system);
  solveCase(data, fields, system);
  const GridErrors errors = measureGrid(fields);
  releaseFields(fields, system);
  return errors;
}

bool observedOrder(double coarse, double fine, double* order) {
  const TrapsGuard off(Traps::off);
  return orderUnguarded(coarse, fine, order);
}

int smallestStressError(const std::vector<GridErrors>& grids) {
  const TrapsGuard off(Traps::off);
  int smallest = -1;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    if (std::isnan(grids[i].stress)) continue;
    if (smallest < 0 || grids[i].stress < grids[static_cast<std::size_t>(smallest)].stress) {
      smallest = static_cast<int>(i);
    }
  }
  return smallest;
}

bool risesAfter(const std::vector<GridErrors>& grids, int index) {
  const TrapsGuard off(Traps::off);
  if (index < 0) return false;
  const double base = grids[static_cast<std::size_t>(index)].stress;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < grids.size(); ++i) {
    if (grids[i].stress > base * 2) return true;
  }
  return false;
}

std::size_t formatDataHeader(char* out, std::size_t capacity) {
  std::size_t length = 0;
  appendf(out, capacity, &length, "%s",
          "# n dx error_T error_u error_e error_s error_force_left error_force_right");
  return length;
}

std::size_t formatDataLine(const GridErrors& grid, char* out, std::size_t capacity) {
  const TrapsGuard off(Traps::off);
  std::size_t length = 0;
  appendf(out, capacity, &length, "%d %.6e %.6e %.6e %.6e %.6e %.6e %.6e", static_cast<int>(grid.nodeCount), grid.dx,
          grid.temperature, grid.displacement, grid.strain, grid.stress, grid.forceLeft, grid.forceRight);
  return length;
}

// Widths: n 10, each number 14, each order 9.
std::size_t formatTableHeader(char* out, std::size_t capacity) {
  std::size_t length = 0;
  appendf(out, capacity, &length, "%10s%14s%14s%14s%14s%14s%14s%14s%9s%9s%9s%9s\n", "n", "dx", "T error", "u error",
          "e error", "s error", "F left error", "F right error", "order T", "order u", "order e", "order s");
  return length;
}

std::size_t formatTableRow(const GridErrors& grid, const GridErrors* coarser, char* out, std::size_t capacity) {
  const TrapsGuard off(Traps::off);
  std::size_t length = 0;
  appendf(out, capacity, &length, "%10d %13.6e %13.6e %13.6e %13.6e %13.6e %13.6e %13.6e",
          static_cast<int>(grid.nodeCount), grid.dx, grid.temperature, grid.displacement, grid.strain, grid.stress,
          grid.forceLeft, grid.forceRight);
  if (coarser != nullptr) {
    appendOrder(out, capacity, &length, coarser->temperature, grid.temperature);
    appendOrder(out, capacity, &length, coarser->displacement, grid.displacement);
    appendOrder(out, capacity, &length, coarser->strain, grid.strain);
    appendOrder(out, capacity, &length, coarser->stress, grid.stress);
  }
  appendf(out, capacity, &length, "%s", "\n");
  return length;
}

std::size_t formatScript(const std::vector<GridErrors>& grids, const char* title, std::size_t titleLength,
                         char* out, std::size_t capacity) {
  assert(!grids.empty());
  const TrapsGuard off(Traps::off);
  std::size_t length = 0;
  appendf(out, capacity, &length, "%s\r\n", "# Written by zandovir-study from convergence.dat; rewritten by every study.");
  // The case title between apostrophes, where a doubled apostrophe stands for one.
  appendf(out, capacity, &length, "%s", "set title '");
  for (std::size_t i = 0; i < titleLength; ++i) {
    char shown = ' ';
    printableTitle(title + i, 1, &shown);
    if (shown == '\'') {
      appendf(out, capacity, &length, "%s", "''");
    } else {
      appendf(out, capacity, &length, "%c", shown);
    }
  }
  appendf(out, capacity, &length, "%s%s\r\n", titleLength > 0 ? ": " : "",
          "largest |numerical - closed form| over the nodes' noenhanced");
  appendf(out, capacity, &length, "%s",
          "set xlabel 'dx'\r\nset ylabel 'error'\r\nset logscale xy\r\nset format xy '%.0e'\r\n"
          "set grid\r\nset key outside right top\r\n");
  const int smallest = smallestStressError(grids);
  if (smallest >= 0) {
    const GridErrors& best = grids[static_cast<std::size_t>(smallest)];
    if (std::isfinite(best.stress) && best.stress > 0.0 && best.dx > 0.0) {
      appendf(out, capacity, &length,
              "set label 1 'smallest stress error, n = %d' at %.17g, %.17g point pointtype 6 pointsize 2.5 "
              "offset 1.5,-1.2\r\n",
              static_cast<int>(best.nodeCount), best.dx, best.stress);
    }
  }
  // The dx^2 line passes through the first grid's stress error.
  const GridErrors& first = grids.front();
  const double scale = first.stress / (first.dx * first.dx);
  const bool reference = std::isfinite(scale) && scale > 0.0;
  if (reference) appendf(out, capacity, &length, "reference(h) = %.17g * h**2\r\n", scale);
  appendf(out, capacity, &length, "%s",
          "plot 'convergence.dat' using 2:3 with linespoints pointtype 7 title 'T', "
          "'' using 2:4 with linespoints pointtype 5 title 'u', "
          "'' using 2:5 with linespoints pointtype 9 title 'e', "
          "'' using 2:6 with linespoints pointtype 13 title 's'");
  if (reference) {
    appendf(out, capacity, &length, "%s", ", reference(x) with lines dashtype 2 linecolor rgb 'gray40' title 'dx^2'");
  }
  appendf(out, capacity, &length, "%s", "\r\n");
  return length;
}

std::size_t printableTitle(const char* title, std::size_t length, char* out) {
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(title[i]);
    out[i] = byte < 32 || byte == 127 ? ' ' : title[i];
  }
  return length;
}

bool parseNodeLimit(const char* text, std::int32_t* out) {
  if (text == nullptr || *text == '\0') return false;
  std::int64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return false;
  }
  if (value < 3) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace zandovir::study
