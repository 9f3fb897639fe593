// The solver stages of a run in the run's order, shared by the run and by the
// companion programs that solve a case without writing the run's files.
#pragma once

#include "outputs/outputs.h"
#include "run/problem_data.h"
#include "solver/fields.h"

namespace zandovir {

// Runs after each numerical field is complete, with that field's closed-form and
// numerical arrays; `context` is the caller's.
using FieldStage = void (*)(Field field, const double* closedForm, const double* numerical, void* context);

// Grid, closed form, thermal solve, mechanical solve, strain, stress and numerical end
// forces, in the run's order; `stage` (may be null) runs after each of T, u, e and s.
// Every failure ends the run inside. Precondition: the arrays of fields and system
// hold data.nodeCount elements (createFields).
void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system, FieldStage stage,
               void* context);

}  // namespace zandovir
