// The run from start to exit: the only flow of control of the program.
#pragma once

#include "records/problem_data.h"

namespace zandovir {

// Runs the whole sequence once and returns the exit code (0). Every failure ends
// the process inside it with exit code 1.
int runProgram();

// Shows the notices about a case just read: a line of the data file left unread
// (most often a line was added above the title), and each value no bar can have.
void tellAboutCase(const ProblemData& data, const DataOrigins& origins);

}  // namespace zandovir
