// The free-form value reader: one value per read operation, taken from the start of
// a record.
//
// The values as the reader accepts them. A read operation takes one value and then
// passes over the rest of the record in which the value ended (a remark):
//
//   read      = { blank } [ count "*" ] [ body ] end
//   blank     = " " | TAB | record end          record ends pass to the next record
//   count     = integer >= 1                    checked, never used: one value a read
//   body      = "(" { char } ")"                blanks inside are dropped
//             | quote { char | quote quote } quote
//                                               ' or "; a doubled quote stands for one;
//                                               the value goes on across record ends,
//                                               dropping each next record's first char
//             | { char }                        up to the end
//   end       = blank | "," | "/"               "," is a char inside parentheses
//
// A read that meets its end before any character (",", "/", "3*,", an empty
// parenthesis or quote) delivers a null value: the target keeps what it held. A
// quoted or parenthesised body is a text only; numbers refuse it.
//
//   integer   = [ sign ] digits
//             | [ sign ] [ base ] "#" based-digits    base 2..36, none: 16; the digits
//                                                     give the 32 bits, sign bit too
//   real      = [ sign ] mantissa [ exponent ]
//   mantissa  = digits [ "." [ digits ] ] | "." digits
//   exponent  = ( "E" | "e" | "D" | "d" ) [ sign ] digits | sign digits
//   text      = the body as it stands, cut or blank-padded to the target's width
//
// Only the first 25 significant digits of a mantissa count; a real is converted
// with one correct rounding, and a value beyond the largest double is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/failure.h"
#include "textio/failure_codes.h"
#include "textio/text_file.h"

namespace zandovir {

// The bytes of its line a read keeps beside its value, when asked to.
inline constexpr std::size_t kKeptLineBytes = 48;

// What a read operation saw of its value, for a failure report or a note of where
// the value stood.
struct ValueSeen {
  // Asked by the caller before the read: keep the value's line from its first byte
  // to the record end (its first kKeptLineBytes bytes), for a report that shows a
  // line holding more than its value.
  bool keepLine = false;
  // The value as written, from its first byte that is no blank (the first
  // kShownValueBytes of them kept), and the record it starts in, counted from 1
  // (0 until its first byte).
  char asWritten[kShownValueBytes];
  std::size_t asWrittenLength = 0;
  std::uint64_t line = 0;
  char lineText[kKeptLineBytes];
  std::size_t lineTextLength = 0;
  bool endedAtRecordEnd = false;  // the record end that ended the value is consumed
  bool quoted = false;            // the value was quoted: an end of the data met it open
};

// Free-form read operations on an open file. Each starts at the file's position,
// takes at most one value and leaves the file at the start of the next record.
// They return FailureCode::none or the failure, never throw; a target that
// receives a null value is left unchanged. Precondition for texts: width >= 0 and
// target has room for width characters.
FailureCode scanInteger(TextFile& file, std::int32_t* target);
FailureCode scanReal(TextFile& file, double* target);
FailureCode scanText(TextFile& file, char* target, int width);
// The same, telling in `seen` what they saw of the value.
FailureCode scanInteger(TextFile& file, std::int32_t* target, ValueSeen& seen);
FailureCode scanReal(TextFile& file, double* target, ValueSeen& seen);
FailureCode scanText(TextFile& file, char* target, int width, ValueSeen& seen);

// Which value a read operation takes, for its failure report: its place among the
// values of its file (0 for a value of no such place) and what it is, in the
// README's words.
struct ValueName {
  int ordinal = 0;
  const char* quantity = "a value";
};

// Ends the run (kind READ) with the report of `failure`, met by the read of `name`
// on `file` that saw `seen`: the file, the line, the value as written and the
// name; a note, when given, follows the message. Precondition: failure is not none.
[[noreturn]] void reportReadFailure(const TextFile& file, const ValueSeen& seen, FailureCode failure,
                                    const ValueName& name, const char* note = nullptr);

// The read operations at run level: any failure ends the run with its report.
void readInteger(TextFile& file, std::int32_t* target, const ValueName& name = {});
void readReal(TextFile& file, double* target, const ValueName& name = {});
void readText(TextFile& file, char* target, int width, const ValueName& name = {});

}  // namespace zandovir
