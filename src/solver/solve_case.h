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

// The cause line of a failure in `step` of the case `data`, its values shown as
// `origins` has them: which step, and which values led there where that can be
// told (a node count of 1, a zero length or conductivity, equal end temperatures
// with a zero length, values whose size overflowed; for storage, the node count and
// the memory its arrays need). Into out (terminated, cut to capacity); returns its
// length. Allocates nothing and does not trap.
std::size_t explainFailure(SolveStep step, FailureCode code, const ProblemData& data, const DataOrigins& origins,
                           char* out, std::size_t capacity);

// "the thermal conductivity k is 0 (line 5 of dados.ent)": value `value` as the user
// wrote it, and where. Into out (terminated, cut to capacity); returns its length.
std::size_t describeDataValue(DataValue value, const ProblemData& data, const DataOrigins& origins, char* out,
                              std::size_t capacity);

// The warning for a value no bar can have (a negative length or conductivity, a
// Young's modulus or section area that is not positive): the case still runs, but
// its results describe no real bar. Into out as describeDataValue; 0 when the value
// has a meaning, however unusual.
std::size_t meaninglessValueWarning(DataValue value, const ProblemData& data, const DataOrigins& origins, char* out,
                                    std::size_t capacity);

}  // namespace zandovir
