// The run from start to exit: the only flow of control of the program.
#pragma once

#include "records/problem_data.h"
#include "run/arguments.h"
#include "run/case_warnings.h"
#include "run/program_start.h"

namespace zandovir {

// zandovir as the start-up runs it: its name, texts, status and body, the run.
ProgramStart zandovirProgram();

// Runs the whole sequence once, as `options` ask, and returns the exit status: 0, 2
// when the case folder or the pictures cannot be had (nothing touched),
// kPicturesMissing, or kStrictRefusal. Every failure ends the process inside it with exit status 1.
int runProgram(const RunOptions& options);
// The run of the desktop program: the current folder, viewers, no pictures.
int runProgram();

}  // namespace zandovir
