// The run from start to exit: the only flow of control of the program.
#pragma once

#include "records/problem_data.h"
#include "run/arguments.h"
#include "run/case_warnings.h"

namespace zandovir {

// Exit status of a run that completed while a picture asked for was not drawn.
inline constexpr int kPicturesMissing = 3;
// Exit status of a run that --strict refused for a warning, before any file was written.
inline constexpr int kStrictRefusal = 4;

// Runs the whole sequence once, as `options` ask, and returns the exit status: 0, 2
// when the case folder or the pictures cannot be had (nothing touched),
// kPicturesMissing, or kStrictRefusal. Every failure ends the process inside it with exit status 1.
int runProgram(const RunOptions& options);
// The run of the desktop program: the current folder, viewers, no pictures.
int runProgram();

// Before a run of either program: goes to the case folder (-C) and checks that the
// pictures asked for can be drawn; 0 to go on, else 2 with one line on standard
// error, nothing touched.
int prepareCase(const RunOptions& options);

}  // namespace zandovir
