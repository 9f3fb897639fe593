// The notices of a run about its case and its files: warnings, which --strict
// refuses, and plain information. Each is shown at once where the user sees the
// run, and again at its end on a terminal (platform::repeatNotices).
#pragma once

#include <cstddef>

#include "records/problem_data.h"

namespace zandovir {

// Shows a warning and counts it.
void warn(const char* text);
// Shows a notice that is no warning (how large a run's files will be).
void inform(const char* text);
// The warnings shown so far in this process.
int warningsGiven();

// Shows the warnings about a case just read: a value a comma cut short, a line of
// the data file left unread (most often a line was added above the title), a read
// that failed after the title, and each value no bar can have.
void tellAboutCase(const ProblemData& data, const DataOrigins& origins);

// The warning for a value that a comma ended where a digit follows it ("2,5" read as
// 2): its line, the text there, the value taken and the fix. Into out (terminated,
// cut to capacity); returns its length, 0 when the value's comma is a separator.
std::size_t commaWarning(DataValue value, const DataOrigins& origins, char* out, std::size_t capacity);

}  // namespace zandovir
