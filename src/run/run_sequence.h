// The run from start to exit: the only flow of control of the program.
#pragma once

#include "records/problem_data.h"
#include "run/arguments.h"

namespace zandovir {

// Exit status of a run that completed while a picture asked for was not drawn.
inline constexpr int kPicturesMissing = 3;

// Runs the whole sequence once, as `options` ask, and returns the exit status: 0, 2
// when the case folder or the pictures cannot be had (nothing touched), or
// kPicturesMissing. Every failure ends the process inside it with exit status 1.
int runProgram(const RunOptions& options);
// The run of the desktop program: the current folder, viewers, no pictures.
int runProgram();

// Before a run of either program: goes to the case folder (-C) and checks that the
// pictures asked for can be drawn; 0 to go on, else 2 with one line on standard
// error, nothing touched.
int prepareCase(const RunOptions& options);

// Shows the notices about a case just read: a line of the data file left unread
// (most often a line was added above the title), and each value no bar can have.
void tellAboutCase(const ProblemData& data, const DataOrigins& origins);

}  // namespace zandovir
