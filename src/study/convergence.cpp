/*
 * Measures how the solver's fields approach the closed form as the grid is refined, and writes the
 * results as text. studyGrid solves one grid through the run's own stages, and measureGrid reduces
 * the fields to each quantity's largest error and closed-form magnitude in a GridErrors. The
 * caller gathers one per count of nestedNodeCounts, and the table rows, convergence.dat lines and
 * gnuplot script are built from that vector with appendf into the caller's buffers, clipped at
 * their capacity. The public entries that compute hold a TrapsGuard that turns the traps off. The
 * Unguarded helpers and atRoundingFloor rely on their callers for that. studyGrid takes no guard,
 * so its solve runs under the traps as a run does.
 */
#include "study/convergence.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "solver/solve_case.h"
#include "solver/fields.h"
#include "study/title_text.h"

namespace zandovir::study {
namespace {

// The study's own arithmetic (differences, ratios, logarithms, formatting) must not
// end the program: the traps are for the run's operations only. Each entry point
// below turns them off while it works, and back on as the program keeps them
// between its own steps.
using platform::Traps;
using platform::TrapsGuard;

// Returns 0 for n <= 0. An infinite difference wins the comparisons like any other, and a NaN
// becomes the result: differences 0.1, NaN, 5 give NaN.
double largestDifferenceUnguarded(const double* numerical, const double* closedForm, std::int32_t n) {
  double largest = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double difference = std::fabs(numerical[i] - closedForm[i]);
    // A NaN never wins a comparison; keep it visible instead of dropping it.
    if (difference > largest || std::isnan(difference)) largest = difference;
    // Once the result is NaN no later difference can replace it, so the rest of the nodes are not
    // read.
    if (std::isnan(largest)) break;
  }
  return largest;
}

double largestMagnitude(const double* values, std::int32_t n) {
  double largest = 0.0;
  // fmax returns the other argument when one is NaN, so a NaN closed-form value is skipped rather
  // than kept.
  for (std::int32_t i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(values[i]));
  return largest;
}

bool orderUnguarded(double coarse, double fine, double* order) {
  // A zero, negative, infinite or NaN error gives no order. For example, coarse 4e-4 and fine 1e-4
  // give log2(4) = 2.
  if (!(std::isfinite(coarse) && std::isfinite(fine) && coarse > 0.0 && fine > 0.0)) return false;
  *order = std::log2(coarse / fine);
  return true;
}

// Appends formatted text at out + *length, never past capacity (kept terminated).
template <typename... Args>
void appendf(char* out, std::size_t capacity, std::size_t* length, const char* format, Args... args) {
  // Only an initial length at or past capacity stops here. A clipped append leaves length at
  // capacity - 1, and later appends then write only the terminator there.
  if (*length >= capacity) return;
  // snprintf returns the length it would have written, which may exceed the room left.
  const int written = std::snprintf(out + *length, capacity - *length, format, args...);
  if (written < 0) return;
  // Capacity 10, length 6 and 7 characters written: room is 3, so length becomes 9 and the text is
  // cut to 3 characters.
  const std::size_t room = capacity - *length - 1;
  *length += static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room;
}

bool atFloorUpTo(const std::vector<GridErrors>& grids, std::size_t index, Quantity quantity) {
  // A single grid above the floor at or before index ends it. Once a quantity leaves the floor,
  // later rows show numbers again, never the rounding word.
  for (std::size_t k = 0; k <= index; ++k) {
    if (!atRoundingFloor(grids[k], quantity)) return false;
  }
  return true;
}

// The order of `quantity` between grids[index - 1] and grids[index], `width` wide.
void appendOrder(const std::vector<GridErrors>& grids, std::size_t index, Quantity quantity, int width, char* out,
                 std::size_t capacity, std::size_t* length) {
  double order = 0.0;
  // Rounding first, then an order, then "-" where the errors give none (zero, infinite or NaN).
  // With index 2 and grids 0 to 2 all at the floor, the column reads "rounding".
  if (atFloorUpTo(grids, index, quantity)) {
    appendf(out, capacity, length, "%*s", width, kRoundingWord);
  } else if (orderUnguarded(errorOf(grids[index - 1], quantity), errorOf(grids[index], quantity), &order)) {
    appendf(out, capacity, length, "%*.3f", width, order);
  } else {
    appendf(out, capacity, length, "%*s", width, "-");
  }
}

// Each field's largest magnitude over the grids, the divisor of its relative
// errors; 1 for a field that is zero on every grid (its error is then shown as it is).
FieldMagnitudes plotDivisors(const std::vector<GridErrors>& grids) {
  FieldMagnitudes largest;
  for (const GridErrors& g : grids) {
    // fmax skips a NaN magnitude, so a grid with NaN closed-form values does not spoil the
    // divisor.
    largest.temperature = std::fmax(largest.temperature, g.magnitude.temperature);
    largest.displacement = std::fmax(largest.displacement, g.magnitude.displacement);
    largest.strain = std::fmax(largest.strain, g.magnitude.strain);
    largest.stress = std::fmax(largest.stress, g.magnitude.stress);
  }
  for (double* divisor : {&largest.temperature, &largest.displacement, &largest.strain, &largest.stress}) {
    // A divisor left at 0, or infinite, becomes 1, so the script never divides by zero or by
    // infinity. The two force magnitudes are not made divisors.
    if (!(std::isfinite(*divisor) && *divisor > 0.0)) *divisor = 1.0;
  }
  return largest;
}

// The title record: the case title and what is plotted, as one gnuplot string.
void appendTitle(const char* title, std::size_t titleLength, char* out, std::size_t capacity, std::size_t* length) {
  static constexpr char kWhat[] = "largest |numerical - closed form| over the nodes";
  char text[256];
  std::size_t textLength = 0;
  // At most 100 title bytes, each blanked by printableTitle when it is a control byte. With ": "
  // and the 48 bytes of kWhat, text holds at most 150 bytes of its 256.
  for (std::size_t i = 0; i < titleLength && textLength < 100; ++i) {
    printableTitle(title + i, 1, text + textLength++);  // a control would break the record
  }
  for (const char* c = textLength > 0 ? ": " : ""; *c != '\0'; ++c) text[textLength++] = *c;
  for (const char* c = kWhat; *c != '\0'; ++c) text[textLength++] = *c;
  char quoted[1024];
  const std::size_t quotedLength = formatGnuplotString(text, textLength, quoted, sizeof quoted);
  // When the quoted title does not fit in 1024 bytes, the script gets no title line at all.
  if (quotedLength >= sizeof quoted) return;
  // noenhanced keeps gnuplot from reading characters of the title as enhanced-text markup.
  appendf(out, capacity, length, "set title %s noenhanced\r\n", quoted);
}

}  // namespace

std::vector<std::int32_t> nestedNodeCounts(std::int32_t firstNodeCount, std::int32_t maxNodes) {
  std::vector<std::int32_t> counts{firstNodeCount};
  // A count below 3 also skips the intervals computation, so intervals is at least 2 below.
  if (firstNodeCount < 3) return counts;
  const std::int64_t intervals = std::int64_t{firstNodeCount} - 1;
  // Example n0 = 5, maxNodes = 33: intervals 4 gives 9, 17, 33, then 65 > 33 stops, for {5, 9, 17,
  // 33}. The break always comes before the level limit, since 2 << 31 already exceeds any int32
  // maxNodes.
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
  // The magnitudes come from the closed form alone, so the plot's relative errors do not depend on
  // the scheme's own values.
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
  grid.magnitude.temperature = largestMagnitude(fields.tAnalytic.data(), n);
  grid.magnitude.displacement = largestMagnitude(fields.uAnalytic.data(), n);
  grid.magnitude.strain = largestMagnitude(fields.eAnalytic.data(), n);
  grid.magnitude.stress = largestMagnitude(fields.sAnalytic.data(), n);
  grid.magnitude.forceLeft = std::fabs(fields.forceLeftAnalytic);
  grid.magnitude.forceRight = std::fabs(fields.forceRightAnalytic);
  return grid;
}

GridErrors studyGrid(const ProblemData& data, std::int32_t nodeCount) {
  // The same allocation, operations and order as a run, so the same failures; the
  // grid's arrays go when it is measured.
  RunArrays arrays;
  createFields(nodeCount, arrays);
  solveCase(data, arrays.fields, arrays.system);
  return measureGrid(arrays.fields);
}

double errorOf(const GridErrors& grid, Quantity quantity) {
  switch (quantity) {
    case Quantity::temperature: return grid.temperature;
    case Quantity::displacement: return grid.displacement;
    case Quantity::strain: return grid.strain;
    case Quantity::stress: return grid.stress;
    case Quantity::forceLeft: return grid.forceLeft;
    case Quantity::forceRight: return grid.forceRight;
  }
  // Reached only for a value outside the six enumerators.
  return 0.0;
}

double magnitudeOf(const GridErrors& grid, Quantity quantity) {
  switch (quantity) {
    case Quantity::temperature: return grid.magnitude.temperature;
    case Quantity::displacement: return grid.magnitude.displacement;
    case Quantity::strain: return grid.magnitude.strain;
    case Quantity::stress: return grid.magnitude.stress;
    case Quantity::forceLeft: return grid.magnitude.forceLeft;
    case Quantity::forceRight: return grid.magnitude.forceRight;
  }
  return 0.0;
}

bool atRoundingFloor(const GridErrors& grid, Quantity quantity) {
  const double n = grid.nodeCount;
  // A NaN error is never at the floor; an overflowing bound is infinity, not a trap.
  return errorOf(grid, quantity) <= n * n * DBL_EPSILON * magnitudeOf(grid, quantity);
}

bool observedOrder(double coarse, double fine, double* order) {
  const TrapsGuard off(Traps::off);
  return orderUnguarded(coarse, fine, order);
}

int smallestStressError(const std::vector<GridErrors>& grids) {
  const TrapsGuard off(Traps::off);
  int smallest = -1;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    // A NaN error is skipped. The strict less-than keeps the first of equal errors, and an
    // infinite error is chosen only when nothing finite is left.
    if (std::isnan(grids[i].stress)) continue;
    if (smallest < 0 || grids[i].stress < grids[static_cast<std::size_t>(smallest)].stress) {
      smallest = static_cast<int>(i);
    }
  }
  return smallest;
}

bool risesAfter(const std::vector<GridErrors>& grids, int index) {
  const TrapsGuard off(Traps::off);
  // The -1 of smallestStressError gives false.
  if (index < 0) return false;
  const double base = grids[static_cast<std::size_t>(index)].stress;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < grids.size(); ++i) {
    // A NaN later error, or a NaN base, never compares greater. Base 1e-10 and a later 3e-10 give
    // true.
    if (grids[i].stress > base * 2) return true;
  }
  return false;
}

std::size_t formatDataHeader(char* out, std::size_t capacity) {
  std::size_t length = 0;
  // The leading '#' makes gnuplot skip this line when it reads convergence.dat.
  appendf(out, capacity, &length, "%s",
          "# n dx error_T error_u error_e error_s error_force_left error_force_right");
  return length;
}

std::size_t formatDataLine(const GridErrors& grid, char* out, std::size_t capacity) {
  const TrapsGuard off(Traps::off);
  std::size_t length = 0;
  // Column 2 is dx and columns 3 to 6 are the errors of T, u, e and s, the columns the script's
  // "using" clauses read.
  appendf(out, capacity, &length, "%d %.6e %.6e %.6e %.6e %.6e %.6e %.6e", static_cast<int>(grid.nodeCount), grid.dx,
          grid.temperature, grid.displacement, grid.strain, grid.stress, grid.forceLeft, grid.forceRight);
  return length;
}

// Widths: n 10, each number 14, each field's order 9, each force's order 15.
std::size_t formatTableHeader(char* out, std::size_t capacity) {
  std::size_t length = 0;
  appendf(out, capacity, &length, "%10s%14s%14s%14s%14s%14s%14s%14s%9s%9s%9s%9s%15s%15s\n", "n", "dx", "T error",
          "u error", "e error", "s error", "F left error", "F right error", "order T", "order u", "order e", "order s",
          "order F left", "order F right");
  return length;
}

std::size_t formatTableRow(const std::vector<GridErrors>& grids, std::size_t index, char* out, std::size_t capacity) {
  assert(index < grids.size());
  const TrapsGuard off(Traps::off);
  const GridErrors& grid = grids[index];
  std::size_t length = 0;
  // A blank plus 13 characters fills each 14-wide heading column.
  appendf(out, capacity, &length, "%10d %13.6e %13.6e %13.6e %13.6e %13.6e %13.6e %13.6e",
          static_cast<int>(grid.nodeCount), grid.dx, grid.temperature, grid.displacement, grid.strain, grid.stress,
          grid.forceLeft, grid.forceRight);
  // The first grid has no grid before it, so its row ends without order columns.
  if (index > 0) {
    for (const Quantity field : {Quantity::temperature, Quantity::displacement, Quantity::strain, Quantity::stress}) {
      appendOrder(grids, index, field, 9, out, capacity, &length);
    }
    appendOrder(grids, index, Quantity::forceLeft, 15, out, capacity, &length);
    appendOrder(grids, index, Quantity::forceRight, 15, out, capacity, &length);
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
  appendTitle(title, titleLength, out, capacity, &length);
  // The gnuplot format '%.0e' reaches snprintf as an argument of %s, so its percent sign is
  // copied, not read as a conversion.
  appendf(out, capacity, &length, "%s",
          "set xlabel 'dx'\r\nset ylabel 'error / largest |closed form| of the field (dimensionless)'\r\n"
          "set logscale xy\r\nset format xy '%.0e'\r\nset grid\r\nset key outside right top\r\n");
  // Relative errors, so that the four fields share the axis.
  const FieldMagnitudes divisor = plotDivisors(grids);
  const int smallest = smallestStressError(grids);
  if (smallest >= 0) {
    const GridErrors& best = grids[static_cast<std::size_t>(smallest)];
    // On logarithmic axes a zero or negative point has no place, so the label is left out then.
    if (std::isfinite(best.stress) && best.stress > 0.0 && best.dx > 0.0) {
      appendf(out, capacity, &length,
              "set label 1 'smallest stress error, n = %d' at %.17g, %.17g point pointtype 6 pointsize 2.5 "
              "offset 1.5,-1.2\r\n",
              static_cast<int>(best.nodeCount), best.dx, best.stress / divisor.stress);
    }
  }
  // The dx^2 line passes through the first grid's relative stress error.
  const GridErrors& first = grids.front();
  // Stress error 1e-3, divisor 10 and dx 0.25 give 1e-4 / 0.0625 = 1.6e-3, so reference(0.25)
  // equals the first grid's plotted 1e-4.
  const double scale = first.stress / divisor.stress / (first.dx * first.dx);
  const bool reference = std::isfinite(scale) && scale > 0.0;
  // %.17g gives every double back exactly when gnuplot reads it.
  if (reference) appendf(out, capacity, &length, "reference(h) = %.17g * h**2\r\n", scale);
  appendf(out, capacity, &length,
          "plot 'convergence.dat' using 2:($3/%.17g) with linespoints pointtype 7 title 'T', "
          "'' using 2:($4/%.17g) with linespoints pointtype 5 title 'u', "
          "'' using 2:($5/%.17g) with linespoints pointtype 9 title 'e', "
          "'' using 2:($6/%.17g) with linespoints pointtype 13 title 's'",
          divisor.temperature, divisor.displacement, divisor.strain, divisor.stress);
  // The plot term exists only where the reference function was defined, since gnuplot would
  // otherwise meet an undefined name.
  if (reference) {
    appendf(out, capacity, &length, "%s", ", reference(x) with lines dashtype 2 linecolor rgb 'gray40' title 'dx^2'");
  }
  appendf(out, capacity, &length, "%s", "\r\n");
  return length;
}

std::size_t printableTitle(const char* title, std::size_t length, char* out) {
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(title[i]);
    // A tab or line feed becomes a blank, as does 127. Bytes from 128 on are kept.
    out[i] = byte < 32 || byte == 127 ? ' ' : title[i];
  }
  return length;
}

bool parseNodeLimit(const char* text, std::int32_t* out) {
  if (text == nullptr || *text == '\0') return false;
  std::int64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // Signs, blanks and other characters are refused. Leading zeros are accepted, so "0005" reads
    // as 5.
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Checked after each digit: a value at most 2147483647 times 10 plus 9 still fits in int64.
    if (value > INT32_MAX) return false;
  }
  // On any refusal *out is left untouched.
  if (value < 3) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace zandovir::study
