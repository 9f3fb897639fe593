// The thermoelastic solver: grid, difference systems, Thomas solve, derived fields
// and the closed form, all working on the run's records.
#pragma once

#include <cstdint>
#include <span>

#include "records/problem_data.h"
#include "records/solution_fields.h"

namespace zandovir {

// Bytes the run's arrays take for n nodes, the solver's work arrays included.
std::uint64_t runStorageBytes(std::int32_t nodeCount);

// Creates the ten arrays of nodeCount values and the coefficient table (F6772 when
// they cannot be had) and sets the four numerical fields to 0.0. The solver's
// operations take the grid's size from these arrays. Precondition: nodeCount >= 1.
void createFields(std::int32_t nodeCount, SolutionFields& fields, TridiagonalSystem& system);

// Releases what createFields obtained; the records keep no array.
void releaseFields(SolutionFields& fields, TridiagonalSystem& system);

// dx = L / (n - 1); x(i) = (i - 1) * dx inside; x(1) = 0 and x(n) = L exactly.
void buildGrid(const ProblemData& data, SolutionFields& fields);
// The three-point system of k T'' + Q = 0 with both end temperatures prescribed.
void buildThermalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system);
// The three-point system of u'' = alpha T' (central difference of tNumeric), both ends fixed.
void buildMechanicalSystem(const ProblemData& data, const SolutionFields& fields, TridiagonalSystem& system);
// Thomas elimination without pivoting; writes every element of solution.
// Precondition: the system has at least one row and solution one value per row;
// the system is only read.
void solveTridiagonal(const TridiagonalSystem& system, std::span<double> solution);

// Second-order differences of uNumeric into eNumeric. Precondition: n >= 3.
void computeStrain(const ProblemData& data, SolutionFields& fields);
// sNumeric from the strain less the thermal strain about tNumeric(1).
void computeStress(const ProblemData& data, SolutionFields& fields);
// The numerical end forces from the end stresses.
void computeNumericForces(const ProblemData& data, SolutionFields& fields);
// c1, c2, the four closed-form fields of a bar of length L and both closed-form end
// forces. Precondition: buildGrid has laid the coordinates.
void computeClosedForm(const ProblemData& data, SolutionFields& fields);

}  // namespace zandovir
