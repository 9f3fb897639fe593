#include "run/command_line.h"

#include <cstdio>

#include "run/arguments.h"
#include "run/run_sequence.h"

namespace zandovir {
namespace {

// Prints text on standard output; exit status 0, or 1 when it could not be written.
int print(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

}  // namespace

int runCommandLine(int count, const char* const* words) {
  const ArgumentVerdict verdict = judgeArguments(count, words);
  switch (verdict.action) {
    case ArgumentAction::help: return print(helpText());
    case ArgumentAction::version: return print(versionText());
    case ArgumentAction::refuse: {
      char line[512];
      describeRefusal("zandovir", verdict, line, sizeof line);
      std::fprintf(stderr, "%s\n", line);
      return 2;
    }
    case ArgumentAction::run: break;
  }
  return runProgram(verdict.options);
}

}  // namespace zandovir
