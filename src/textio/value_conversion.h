// The conversions of the value reader: the characters of one undelimited value made
// an integer or a real, by the forms in value_reader.h. Apart from the scanning,
// for a file of their own; the reader is their only user.
#pragma once

#include <cstdint>

#include "textio/failure_codes.h"

namespace zandovir {

// Converts chars[0..length) by the integer rules (sign, decimal digits, based form)
// into *out, left unchanged on a failure. Character faults are found from left to
// right; the range is judged last. Precondition: length >= 0.
FailureCode convertInteger(const char* chars, int length, std::int32_t* out);

// Converts chars[0..length) by the real rules into *out, left unchanged on a
// failure, rounding once. The range is decided from the decimal digits before any
// floating-point operation, so no conversion can overflow. Precondition: length >= 0.
FailureCode convertReal(const char* chars, int length, double* out);

}  // namespace zandovir
