// The run from start to exit: the only flow of control of the program.
#pragma once

#include "outputs/outputs.h"
#include "records/problem_data.h"
#include "records/solution_fields.h"

namespace zandovir {

// Runs the whole sequence once and returns the exit code (0). Every failure ends
// the process inside it with exit code 1.
int runProgram();

// Runs after each numerical field is complete, with that field's closed-form and
// numerical arrays; `context` is the caller's.
using FieldStage = void (*)(Field field, const double* closedForm, const double* numerical, void* context);

// Steps 8 to 18 of the run, in the run's order: grid, closed form, thermal solve,
// mechanical solve, strain, stress and numerical end forces; `stage` (may be null)
// runs after each of T, u, e and s. Companion programs solve a case through it
// without the run's files. Every failure ends the process inside.
// Precondition: the arrays of fields and system hold data.nodeCount elements
// (createFields).
void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system, FieldStage stage,
               void* context);

}  // namespace zandovir
