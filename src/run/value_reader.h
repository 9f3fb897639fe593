// The free-form value reader and the reading of the problem data file with it.
#pragma once

#include <cstdint>

#include "records/problem_data.h"
#include "textio/failure_codes.h"
#include "textio/text_file.h"

namespace zandovir {

// Free-form read operations on an open file. Each starts at the file's position,
// takes at most one value and leaves the file at the start of the next record.
// They return FailureCode::none or the failure, never throw; a target that
// receives a null value is left unchanged.
FailureCode scanInteger(TextFile& file, std::int32_t* target);
FailureCode scanReal(TextFile& file, double* target);
FailureCode scanText(TextFile& file, char* target, int width);

// Which value a read operation takes, for its failure report: its place among the
// ten values of the problem data file (0 for a value of no such file) and what it
// is, in the README's words.
struct ValueName {
  int ordinal = 0;
  const char* quantity = "a value";
};

// The same operations at run level: any failure ends the run (kind READ) with a
// report that names the file, the line, the value as written and `name`.
void readInteger(TextFile& file, std::int32_t* target, const ValueName& name = {});
void readReal(TextFile& file, double* target, const ValueName& name = {});
void readText(TextFile& file, char* target, int width, const ValueName& name = {});

// Opens dados.ent in the current folder through `file` (closed on entry), reads the
// ten values, one a line (blank lines passed over), notes where each stood and
// whether a line after the title's was left unread, and closes it. A node count of
// 2, 0 or less is refused here, before any output exists.
ProblemData readProblemData(TextFile& file, DataOrigins& origins);
// The same, where nobody asks where the values stood.
ProblemData readProblemData(TextFile& file);

}  // namespace zandovir
