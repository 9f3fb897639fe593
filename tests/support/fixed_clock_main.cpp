// The program with its clock set from the command line, so that end-to-end tests
// can compare whole files: zandovir_fixed_clock YEAR MONTH DAY HOUR MINUTE SECOND,
// or "none" for a clock that is not available.
#include "fixed_clock.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  zandovir::test::useFixedClockFromArguments(argc, argv);
  return zandovir::runProgram();
}
