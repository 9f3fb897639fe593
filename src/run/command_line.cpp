/*
 * Runs zandovir through startProgram, with the description zandovirProgram returns.
 */
#include "run/command_line.h"

#include "run/program_start.h"
#include "run/run_sequence.h"

namespace zandovir {

int runCommandLine(int count, const char* const* words) { return startProgram(zandovirProgram(), count, words); }

}  // namespace zandovir
