// The solve sequence both programs call: grid, closed form, the two difference
// solves and the derived fields, in the run's order, each step announced to the
// failure reports so that an arithmetic or storage failure names its cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "records/problem_data.h"
#include "records/solution_fields.h"
#include "solver/checked_real.h"
#include "textio/failure_codes.h"

namespace zandovir {

// A field just completed: the grid's coordinates and both solutions, a value per node.
struct FieldResult {
  Field field;
  std::span<const double> x;
  std::span<const double> closedForm;
  std::span<const double> numerical;
};

// What a caller does with each field as soon as it is complete (the run writes its
// table and plot); empty for nothing.
using FieldStage = std::function<void(const FieldResult& result)>;

// Grid, closed form, thermal solve, mechanical solve, strain, stress and numerical
// end forces, in the run's order; `stage` runs after each of T, u, e and s. Every
// failure ends the process inside. The grid's size is that of the arrays (data's
// node count is the file's; a study solves other grids of the same case).
// Precondition: createFields has obtained the arrays, of at least one node.
// Real: the number type of the formulas (checked_real.h).
template <class Real = RunReal>
void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system,
               const FieldStage& stage = {});

// The steps a failure can be told to have happened in.
enum class SolveStep { none, arrays, grid, closedForm, temperature, displacement, strain, stress, endForces };

// From now on, arithmetic and storage failures are explained from `data` and
// `origins` (both must outlive the watch) and the step under way. Until
// endSolveWatch.
void watchSolve(const ProblemData& data, const DataOrigins& origins);
void endSolveWatch();
// Announces the step that begins; the failure reports name it.
void enterSolveStep(SolveStep step);
// Announces the arrays of a grid of nodeCount nodes (the file's, or a study's).
void enterArraysStep(std::int32_t nodeCount);

// The warning for a value no bar can have (a negative length or conductivity, a
// Young's modulus or section area that is not positive): the case still runs, but
// its results describe no real bar, naming the value as written and its line. Into
// out (terminated, cut to capacity); returns its length, 0 when the value has a
// meaning, however unusual.
std::size_t meaninglessValueWarning(DataValue value, const ProblemData& data, const DataOrigins& origins, char* out,
                                    std::size_t capacity);

}  // namespace zandovir
