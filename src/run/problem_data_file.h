// The problem data file, dados.ent: its ten values and where each stood.
#pragma once

#include "records/problem_data.h"
#include "textio/text_file.h"

namespace zandovir {

// Opens dados.ent in the current folder through `file` (closed on entry), reads the
// ten values, one a line (blank lines passed over), notes where each stood and
// whether a line after the title's was left unread, and closes it. A node count of
// 2, 0 or less is refused here, before any output exists.
ProblemData readProblemData(TextFile& file, DataOrigins& origins);
// The same, where nobody asks where the values stood.
ProblemData readProblemData(TextFile& file);

}  // namespace zandovir
