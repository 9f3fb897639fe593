/*
 * Runs one case's steps in a fixed order, naming each with enterSolveStep before it starts so that
 * a failure report tells the step. Each finished field goes to stage together with its closed form
 * and numerical values. The order carries data: the grid's coordinates feed the closed form,
 * tNumeric feeds the mechanical system, and strain, stress and forces each read the one before.
 * Both solves share system, whose coefficients each build rewrites.
 */
#include "solver/solve_case.h"

#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

template <class Real>
void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system, const FieldStage& stage) {
  const auto after = [&](Field field, std::span<const double> closedForm, std::span<const double> numerical) {
    if (stage) stage(FieldResult{field, fields.x, closedForm, numerical});
  };
  enterSolveStep(SolveStep::grid);
  buildGrid<Real>(data, fields);
  enterSolveStep(SolveStep::closedForm);
  computeClosedForm<Real>(data, fields);
  enterSolveStep(SolveStep::temperature);
  buildThermalSystem<Real>(data, fields, system);
  solveTridiagonal<Real>(system, fields.tNumeric);
  after(Field::temperature, fields.tAnalytic, fields.tNumeric);
  enterSolveStep(SolveStep::displacement);
  buildMechanicalSystem<Real>(data, fields, system);
  solveTridiagonal<Real>(system, fields.uNumeric);
  after(Field::displacement, fields.uAnalytic, fields.uNumeric);
  enterSolveStep(SolveStep::strain);
  computeStrain<Real>(data, fields);
  after(Field::strain, fields.eAnalytic, fields.eNumeric);
  enterSolveStep(SolveStep::stress);
  computeStress<Real>(data, fields);
  after(Field::stress, fields.sAnalytic, fields.sNumeric);
  enterSolveStep(SolveStep::endForces);
  computeNumericForces<Real>(data, fields);
  // Back to none, so a later failure gets no step's cause line.
  enterSolveStep(SolveStep::none);
}

template void solveCase<double>(const ProblemData&, SolutionFields&, TridiagonalSystem&, const FieldStage&);
template void solveCase<CheckedReal>(const ProblemData&, SolutionFields&, TridiagonalSystem&, const FieldStage&);

}  // namespace zandovir
