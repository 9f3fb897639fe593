// Entry of the terminal program. --help and --version answer before anything else
// happens, and a wrong command line is refused, both without touching a file.
#include "run/command_line.h"

int main(int argc, char** argv) {
  const int count = argc > 0 ? argc - 1 : 0;
  return zandovir::runCommandLine(count, count > 0 ? argv + 1 : nullptr);
}
