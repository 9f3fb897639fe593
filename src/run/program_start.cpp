#include "run/program_start.h"

#include <cassert>
#include <cstdio>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/case_warnings.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

// Prints text on standard output; exit status 0, or 1 when it could not be written.
int print(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

// Goes to the case folder (-C) and checks that the pictures asked for can be drawn;
// 0 to go on, else 2 with one line on standard error, nothing touched.
int prepareCase(const RunOptions& options) {
  if (options.directory != nullptr) {
    const platform::SysError error = platform::changeDirectory(options.directory);
    if (error != platform::SysError::none) {
      std::fprintf(stderr, "%s: cannot work in '%s': %s\n", platform::programName(), options.directory,
                   platform::describe(error));
      return 2;
    }
  }
  if (options.plots != PlotFormat::none && !canDrawPlots(plotFormatName(options.plots))) return 2;
  return 0;
}

}  // namespace

int startProgram(const ProgramStart& program, int count, const char* const* words) {
  const ArgumentVerdict verdict = judgeArguments(count, words, program.ownOptions);
  switch (verdict.action) {
    case ArgumentAction::help: return print(program.help);
    case ArgumentAction::version: return print(program.version);
    case ArgumentAction::refuse: {
      char line[512];
      describeRefusal(program.name, verdict, line, sizeof line);
      std::fprintf(stderr, "%s\n", line);
      return 2;
    }
    case ArgumentAction::run: break;
  }
  return startProgram(program, verdict.options);
}

int startProgram(const ProgramStart& program, const RunOptions& options) {
  assert(program.body);
  // Before any file is opened: standard descriptors, file-size limit, and an
  // interruption that writes out the buffered bytes of the open files first.
  platform::guardProcess(writeOutOpenFilesNow);
  platform::setBatchMode(options.batch);
  if (const int status = prepareCase(options); status != 0) return status;
  if (program.readyStatus != nullptr) platform::setStatus(program.readyStatus);
  setUpRunArithmetic();
  const int status = program.body(options);
  if (status == kStrictRefusal && program.strictRefusal != nullptr) program.strictRefusal(warningsGiven());
  return status;
}

bool strictStops(const RunOptions& options) { return options.strict && warningsGiven() > 0; }

}  // namespace zandovir
