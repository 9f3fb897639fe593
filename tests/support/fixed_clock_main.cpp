// The program with its clock set from the command line, so that end-to-end tests
// can compare whole files: zandovir_fixed_clock YEAR MONTH DAY HOUR MINUTE SECOND
// [zandovir's own words], or "none" for a clock that is not available.
#include "fixed_clock.h"
#include "run/command_line.h"

int main(int argc, char** argv) {
  const int taken = zandovir::test::useFixedClockFromArguments(argc, argv);
  const int count = argc - 1 - taken;
  return zandovir::runCommandLine(count, count > 0 ? argv + 1 + taken : nullptr);
}
