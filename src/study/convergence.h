// The convergence study's own computations: the nested grids, the errors of one
// grid against the closed form, the observed orders, and the texts of the table,
// of convergence.dat and of convergence.gnu. The fields themselves come from the
// run's solver stages; nothing here repeats a formula of the scheme.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/problem_data.h"
#include "records/solution_fields.h"

namespace zandovir::study {

// The default largest grid: 2^22 + 1 nodes.
inline constexpr std::int32_t kDefaultMaxNodes = (std::int32_t{1} << 22) + 1;

// The size of each field on one grid: the largest |closed form| over the nodes, and
// |closed form| of each end force.
struct FieldMagnitudes {
  double temperature = 0.0;
  double displacement = 0.0;
  double strain = 0.0;
  double stress = 0.0;
  double forceLeft = 0.0;
  double forceRight = 0.0;
};

// The errors of one grid: largest |numerical - closed form| over the nodes for each
// field, and |numerical - closed form| of each end force.
struct GridErrors {
  std::int32_t nodeCount = 0;
  double dx = 0.0;
  double temperature = 0.0;
  double displacement = 0.0;
  double strain = 0.0;
  double stress = 0.0;
  double forceLeft = 0.0;
  double forceRight = 0.0;
  FieldMagnitudes magnitude;
};

// One of the six quantities of a grid.
enum class Quantity { temperature, displacement, strain, stress, forceLeft, forceRight };
inline constexpr int kQuantityCount = 6;

double errorOf(const GridErrors& grid, Quantity quantity);
double magnitudeOf(const GridErrors& grid, Quantity quantity);

// True when the error of `quantity` on `grid` is rounding alone: at most n^2 machine
// epsilons (n the grid's node count) times the quantity's magnitude. The difference
// systems' condition grows as n^2, so rounding in their solves can leave that much
// and no more; the scheme's own error, where it has one, is far above it on the
// coarse grids. Precondition: traps off.
bool atRoundingFloor(const GridErrors& grid, Quantity quantity);

// n_k = (n0 - 1) * 2^k + 1 for k = 0, 1, ... while n_k <= maxNodes; the file's own
// grid n0 always comes first, even above maxNodes. A count below 3 gives that grid
// alone (the run's operations refuse it).
std::vector<std::int32_t> nestedNodeCounts(std::int32_t firstNodeCount, std::int32_t maxNodes);

// Largest |numerical(i) - closedForm(i)| over i < n; 0 for n <= 0. Precondition: the
// floating-point traps are off (a difference may overflow to infinity).
double largestDifference(const double* numerical, const double* closedForm, std::int32_t n);

// The errors of solved fields. Precondition: solveCase has filled them; traps off.
GridErrors measureGrid(const SolutionFields& fields);

// Solves the case of data on a grid of nodeCount nodes with the run's operations in
// the run's order and traps, measures it and releases its arrays: one grid's arrays
// at a time. Every failure ends the program with the report a run would give.
// Precondition: setUpRunArithmetic has run; nodeCount >= 1.
GridErrors studyGrid(const ProblemData& data, std::int32_t nodeCount);

// log2(coarse / fine) into *order; false (order untouched) unless both errors are
// finite and above 0. Precondition: traps off.
bool observedOrder(double coarse, double fine, double* order);

// Index of the grid with the smallest stress error (the first of equals); -1 when
// there is none.
int smallestStressError(const std::vector<GridErrors>& grids);

// True when a grid after `index` has a stress error above twice that of grid `index`.
bool risesAfter(const std::vector<GridErrors>& grids, int index);

// The first line of convergence.dat, naming the columns (no record end).
std::size_t formatDataHeader(char* out, std::size_t capacity);
// One line of convergence.dat: n, then dx, the four field errors and the two force
// errors, each as "%.6e", separated by blanks (no record end).
std::size_t formatDataLine(const GridErrors& grid, char* out, std::size_t capacity);

// The word an order column shows instead of a number where the errors are rounding.
inline constexpr char kRoundingWord[] = "rounding";

// The column headings of the printed table, ending with a line feed.
std::size_t formatTableHeader(char* out, std::size_t capacity);
// The row of grids[index] in the printed table, aligned under the headings, ending
// with a line feed. From the second grid on it gives each quantity's observed order
// against the grid before, or kRoundingWord where the quantity's error has been at
// the rounding floor on every grid up to this one. Precondition: index < size.
std::size_t formatTableRow(const std::vector<GridErrors>& grids, std::size_t index, char* out, std::size_t capacity);

// The text of convergence.gnu (records ended by CR LF): a log-log plot against dx of
// the four field errors of convergence.dat, each divided by the field's largest
// magnitude over the grids (a field that is zero everywhere is divided by 1), a dx^2
// line through the first grid's relative stress error, and the grid of smallest
// stress error marked. `title` is the case title, `titleLength` its significant
// characters. Precondition: grids is not empty.
std::size_t formatScript(const std::vector<GridErrors>& grids, const char* title, std::size_t titleLength,
                         char* out, std::size_t capacity);

// The case title as shown: its first `length` bytes, control bytes (below 32, and 127)
// made blanks so that a title cannot move the cursor or break a line. `out` holds at
// least `length` bytes; returns length.
std::size_t printableTitle(const char* title, std::size_t length, char* out);

// Reads a node count for --max-nodes: decimal digits only, 3 to 2147483647.
bool parseNodeLimit(const char* text, std::int32_t* out);

}  // namespace zandovir::study
