#include "solver/solve_case.h"

#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

void solveCase(const ProblemData& data, SolutionFields& fields, TridiagonalSystem& system, const FieldStage& stage) {
  const auto after = [&](Field field, std::span<const double> closedForm, std::span<const double> numerical) {
    if (stage) stage(FieldResult{field, fields.x, closedForm, numerical});
  };
  enterSolveStep(SolveStep::grid);
  buildGrid(data, fields);
  enterSolveStep(SolveStep::closedForm);
  computeClosedForm(data, fields);
  enterSolveStep(SolveStep::temperature);
  buildThermalSystem(data, fields, system);
  solveTridiagonal(system, fields.tNumeric);
  after(Field::temperature, fields.tAnalytic, fields.tNumeric);
  enterSolveStep(SolveStep::displacement);
  buildMechanicalSystem(data, fields, system);
  solveTridiagonal(system, fields.uNumeric);
  after(Field::displacement, fields.uAnalytic, fields.uNumeric);
  enterSolveStep(SolveStep::strain);
  computeStrain(data, fields);
  after(Field::strain, fields.eAnalytic, fields.eNumeric);
  enterSolveStep(SolveStep::stress);
  computeStress(data, fields);
  after(Field::stress, fields.sAnalytic, fields.sNumeric);
  enterSolveStep(SolveStep::endForces);
  computeNumericForces(data, fields);
  enterSolveStep(SolveStep::none);
}

}  // namespace zandovir
