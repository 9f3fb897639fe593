// The exact solution of the steady bar of length L with both end temperatures
// prescribed, a uniform heat source and both ends fixed, evaluated at the grid:
//   T(x) = TL + x (TR - TL) / L + Q x (L - x) / (2k)
//   u(x) = x (c2 (x^2 - L^2) + 3 c1 (x - L)) / 6,   e = du/dx
//   sigma = E (e - alpha (T - TL)), the same at every x;  end force = sigma A
// with c1 = (Q L / (2k) + (TR - TL) / L) alpha and c2 = -alpha Q / k.
// For L = 1 every product and quotient by L (or L^2) is exact, so a unit bar gets
// the very values of the unit-bar expressions.
#include "solver/fields.h"
#include "textio/failure.h"

namespace zandovir {

void computeClosedForm(const ProblemData& data, SolutionFields& fields) {
  const std::size_t n = nodeCountOf(fields);
  const double length = data.length;
  const double tl = data.leftTemperature;
  const double tr = data.rightTemperature;
  const double k = data.conductivity;
  const double q = data.heatSource;
  const double alpha = data.expansionCoefficient;
  const double modulus = data.youngsModulus;
  const double area = data.sectionArea;
  // The square of the length first: a huge length ends here, with the power
  // routine's report, before any other operation could trap.
  const double lengthSquared = runPow(length, 2.0);
  // k * 2 and (TR - TL) / L enter c1 and every node's temperature alike: each is
  // formed once, in c1's order, so that a zero k or L traps where it always did.
  const double twiceK = k * 2;
  const double sourceTerm = (q * length) / twiceK;
  const double slope = (tr - tl) / length;
  const double c1 = (sourceTerm + slope) * alpha;
  const double c2 = -((alpha * q) / k);
  fields.c1 = c1;
  fields.c2 = c2;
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
    const double x = xs[i];
    const double ta = (((((length - x) * q) / twiceK) + slope) * x) + tl;
    temperature[i] = ta;
    const double square = squaresTaken ? squares[i] : runPow(x, 2.0);
    displacement[i] = ((((square - lengthSquared) * c2) + (((x - length) * c1) * 3)) * x) / 6;
    const double ea = ((((square * 3) - lengthSquared) * c2) + ((((x * 2) - length) * c1) * 3)) / 6;
    strain[i] = ea;
    stress[i] = (ea - ((ta - tl) * alpha)) * modulus;
  }
  const double force = ((((((tl - tr) * 3) - ((q * lengthSquared) / twiceK)) * area) * modulus) * alpha) / 6;
  fields.forceLeftAnalytic = force;
  fields.forceRightAnalytic = force;
}

}  // namespace zandovir
