// The names of the failure codes, so that a test that compares codes shows which
// failure it met rather than a number several failures share. The names come from
// the failure table's own rows.
#pragma once

#include <ostream>

#include "textio/failure_codes.h"

namespace zandovir {

// GoogleTest prints a code by its name.
inline void PrintTo(FailureCode code, std::ostream* out) { *out << failureName(code); }

}  // namespace zandovir
