// The exact solution of the steady bar of length L with both end temperatures
// prescribed, a uniform heat source and both ends fixed, evaluated at the grid:
//   T(x) = TL + x (TR - TL) / L + Q x (L - x) / (2k)
//   u(x) = x (c2 (x^2 - L^2) + 3 c1 (x - L)) / 6,   e = du/dx
//   sigma = E (e - alpha (T - TL)), the same at every x;  end force = sigma A
// with c1 = (Q L / (2k) + (TR - TL) / L) alpha and c2 = -alpha Q / k.
// For L = 1 every product and quotient by L (or L^2) is exact, so a unit bar gets
// the very values of the unit-bar expressions.
#include "solver/fields.h"
#include "solver/step_formulas.h"
#include "textio/failure.h"

namespace zandovir {

template <class Real>
void computeClosedForm(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  const BarInputs<Real> in = barInputsOf<Real>(data, 0.0);
  const Real length = in.length;
  const Real tl = in.tl;
  const Real q = in.q;
  const Real alpha = in.alpha;
  const Real modulus = data.youngsModulus;
  const Real area = data.sectionArea;
  // The square of the length first: a huge length ends here, with the power
  // routine's report, before any other operation could trap.
  const Real lengthSquared = runPow(data.length, 2.0);
  const ClosedFormConstants<Real> constants = closedFormConstants(in);
  const Real twiceK = constants.twiceK;
  const Real slope = constants.slope;
  const Real c1 = constants.c1;
  const Real c2 = constants.c2;
  fields.c1 = plain(c1);
  fields.c2 = plain(c2);
  // Both the displacement and the strain square x; pow gives the same value twice.
  // All squares are taken first in one pass, with the traps off once; eAnalytic holds
  // them until each node's strain replaces its square. When some square is an error of
  // the power routine, each is taken again at its node, as the scheme runs (temperature,
  // square, the rest), so that the error is reported where it occurs, and only if no
  // trap comes first.
  const std::span<double> squares = fields.eAnalytic;
  const bool squaresTaken = squaresWithoutErrors(fields.x.data(), n, squares.data());
  const double* xs = fields.x.data();
  double* temperature = fields.tAnalytic.data();
  double* displacement = fields.uAnalytic.data();
  double* strain = fields.eAnalytic.data();
  double* stress = fields.sAnalytic.data();
  for (std::size_t i = 0; i < n; ++i) {
    const Real x = xs[i];
    const Real ta = (((((length - x) * q) / twiceK) + slope) * x) + tl;
    temperature[i] = plain(ta);
    const Real square = squaresTaken ? squares[i] : runPow(xs[i], 2.0);
    displacement[i] = plain(((((square - lengthSquared) * c2) + (((x - length) * c1) * 3)) * x) / 6);
    const Real ea = ((((square * 3) - lengthSquared) * c2) + ((((x * 2) - length) * c1) * 3)) / 6;
    strain[i] = plain(ea);
    stress[i] = plain((ea - ((ta - tl) * alpha)) * modulus);
  }
  const Real force = (((((((tl - in.tr) * 3) - ((q * lengthSquared) / twiceK)) * area) * modulus) * alpha) / 6);
  fields.forceLeftAnalytic = plain(force);
  fields.forceRightAnalytic = plain(force);
}

template void computeClosedForm<double>(const ProblemData&, SolutionFields&);
template void computeClosedForm<CheckedReal>(const ProblemData&, SolutionFields&);

}  // namespace zandovir
