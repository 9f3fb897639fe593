// zandovir's command line, from the words after its name to the exit status.
#pragma once

namespace zandovir {

// Answers --help and --version, refuses a wrong line (status 2, one line on standard
// error, nothing touched) or runs as the options ask. Returns the exit status.
// Precondition: `count` >= 0 words at `words`.
int runCommandLine(int count, const char* const* words);

}  // namespace zandovir
