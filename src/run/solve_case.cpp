/*
 * Solves one case in a fixed order: the grid, the closed form, the thermal and mechanical
 * tridiagonal solves, strain, stress and the end forces. It calls the caller's stage after each of
 * the four numerical fields and passes `context` through unchanged.
 */
#include "run/solve_case.h"

namespace zandovir {

void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system, FieldStage stage,
               void* context) {
  buildGrid(data, fields);
  // The closed form comes first: a conductivity of 0 ends the run before any solve.
  computeClosedForm(data, fields);
  buildThermalSystem(data, fields, system);
  solveTridiagonal(data.nodeCount, system, fields.tNumeric);
  if (stage != nullptr) stage(Field::temperature, fields.tAnalytic, fields.tNumeric, context);
  // The one system is reused here, so its thermal coefficients are overwritten, and the
  // temperature stage has already run.
  buildMechanicalSystem(data, fields, system);
  solveTridiagonal(data.nodeCount, system, fields.uNumeric);
  if (stage != nullptr) stage(Field::displacement, fields.uAnalytic, fields.uNumeric, context);
  computeStrain(data, fields);
  if (stage != nullptr) stage(Field::strain, fields.eAnalytic, fields.eNumeric, context);
  computeStress(data, fields);
  if (stage != nullptr) stage(Field::stress, fields.sAnalytic, fields.sNumeric, context);
  computeNumericForces(data, fields);
}

}  // namespace zandovir
