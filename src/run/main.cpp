// Entry of the terminal program: the run takes no arguments and works in the
// current folder. --help and --version answer before anything else happens, and
// any other argument is refused, both without touching a file.
#include <cstdio>

#include "run/arguments.h"
#include "run/run_sequence.h"

namespace {

// Prints text on standard output; exit status 0, or 1 when it could not be written.
int print(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 0 ? argc - 1 : 0;
  const zandovir::ArgumentVerdict verdict = zandovir::judgeArguments(count, count > 0 ? argv + 1 : nullptr);
  switch (verdict.action) {
    case zandovir::ArgumentAction::help: return print(zandovir::helpText());
    case zandovir::ArgumentAction::version: return print(zandovir::versionText());
    case zandovir::ArgumentAction::refuse:
      std::fprintf(stderr,
                   "zandovir: unknown argument '%s': the program takes none and works in the current folder"
                   " (zandovir --help)\n",
                   verdict.refused);
      return 2;
    case zandovir::ArgumentAction::run: break;
  }
  return zandovir::runProgram();
}
