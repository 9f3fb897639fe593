// The thermoelastic solver: grid, difference systems, Thomas solve, derived fields
// and the closed form, all working on the run's records.
#pragma once

#include <cstdint>
#include <span>

#include "records/problem_data.h"
#include "records/solution_fields.h"
#include "solver/checked_real.h"

namespace zandovir {

// Bytes the run's arrays take for n nodes, the solver's work arrays included.
std::uint64_t runStorageBytes(std::int32_t nodeCount);

// The arrays of one run, or of one grid of the study, in one block: the fields and
// the system are views into it, and the block goes when its owner's scope ends, on
// every path out. Never copied.
struct RunArrays {
  RunArrays() = default;
  RunArrays(const RunArrays&) = delete;
  RunArrays& operator=(const RunArrays&) = delete;
  ~RunArrays();
  SolutionFields fields;
  TridiagonalSystem system;
  double* block = nullptr;
};

// Obtains the block for nodeCount nodes (F6772 when it cannot be had), lays the ten
// arrays, the coefficient table and the solve's scratch out in it, and sets the four
// numerical fields to 0.0. The solver's operations take the grid's size from these
// arrays. Precondition: nodeCount >= 1 and arrays holds no block yet.
void createFields(std::int32_t nodeCount, RunArrays& arrays);

// Each step's formulas are written once over their number type Real (see
// checked_real.h): double under the traps, CheckedReal where nothing traps; the run
// takes RunReal. Both are instantiated in every build.

// dx = L / (n - 1); x(i) = (i - 1) * dx inside; x(1) = 0 and x(n) = L exactly.
template <class Real = RunReal>
void buildGrid(const ProblemData& data, SolutionFields& fields);
// The three-point system of k T'' + Q = 0 with both end temperatures prescribed.
template <class Real = RunReal>
void buildThermalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system);
// The three-point system of u'' = alpha T' (central difference of tNumeric), both ends fixed.
template <class Real = RunReal>
void buildMechanicalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system);
// Thomas elimination without pivoting; writes every element of solution.
// Precondition: the system has at least one row, its workspace two values per row,
// and solution one value per row; the system is only read, its workspace written.
template <class Real = RunReal>
void solveTridiagonal(const TridiagonalSystem& system, std::span<double> solution);

// Second-order differences of uNumeric into eNumeric. Precondition: n >= 3.
template <class Real = RunReal>
void computeStrain(const ProblemData& data, SolutionFields& fields);
// sNumeric from the strain less the thermal strain about tNumeric(1).
template <class Real = RunReal>
void computeStress(const ProblemData& data, SolutionFields& fields);
// The numerical end forces from the end stresses.
template <class Real = RunReal>
void computeNumericForces(const ProblemData& data, SolutionFields& fields);
// c1, c2, the four closed-form fields of a bar of length L and both closed-form end
// forces. Precondition: buildGrid has laid the coordinates.
template <class Real = RunReal>
void computeClosedForm(const ProblemData& data, SolutionFields& fields);

}  // namespace zandovir
