// The conversions of the value reader: the characters of one undelimited value made
// an integer or a real, by the forms in value_reader.h. Apart from the scanning,
// for a file of their own; the reader is their only user.
#pragma once

#include <charconv>
#include <cstddef>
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

// The one rounding of a real: `text` is decimal digits, 'e' and a decimal exponent
// ("1234e-7"), its value at most the largest double. Returns the nearest double, 0
// where it rounds to zero. Two routes give the same bits (a test compares them):
// the library's from_chars where it converts doubles (the native build), and the C
// library's strtod where it does not (emscripten's libc++, the web build).
#if defined(__cpp_lib_to_chars)
double roundDecimalByFromChars(const char* text, std::size_t length);
#endif
// Precondition: text is zero-terminated.
double roundDecimalByStrtod(const char* text);

}  // namespace zandovir
