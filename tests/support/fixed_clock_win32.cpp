// The Windows program with its clock set from the command line, so that the Wine
// tests can compare whole files with the Linux build's: zandovir_fixed_clock.exe
// YEAR MONTH DAY HOUR MINUTE SECOND. The run goes through the window shell exactly
// as in the desktop program.
#include "fixed_clock.h"
#include "platform/win32/shell_entry.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  zandovir::test::useFixedClockFromArguments(argc, argv);
  zandovir::platform::runInShell(zandovir::runProgram);
}
