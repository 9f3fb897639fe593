// The one table of the run's failures: every failure the run can report, with its
// letter, number, statement kind and message, named once. Nothing else in the
// program spells a failure number; the reader, the file layer, the trap handler, the
// storage layer, the record writer, the tests and the fuzz targets all name a
// failure by its FailureCode.
//
// A message may hold placeholders that reportFailure fills from the FailureDetail
// of the report: {file} (the file's name), {reason} (the system's reason, from
// platform::describe), {bytes} (a byte count in decimal), {line} (a record number
// counted from 1, as an editor shows it), {quantity} (which of the ten values, in
// the README's words), {ordinal} (its place among them), {records} (a count of
// records) and {value} (a value as written, cut and escaped to print). A new kind of detail is
// a new field of FailureDetail and a new placeholder; the table stays the one place
// where a message is worded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandovir {

enum class StatementKind { open, close, read, write, math, none };

enum class FailureCode : std::uint8_t {
  none,
  // The value reader (READ).
  integerOutOfRange,
  integerBadCharacter,
  realOutOfRange,
  realInvalid,
  basedIntegerSecondSign,
  basedIntegerBadBase,
  repeatCountZero,
  repeatCountTwice,
  quotedNumber,
  repeatCountNotInteger,
  tooFewNodes,
  dataFileCreatedEmpty,
  dataFileEndsBeforeValue,
  dataFileEndsInQuotes,
  // The plot scripts (READ).
  plotScriptCreatedEmpty,
  plotScriptTooShort,
  // The file layer.
  readFailed,
  readPastEnd,
  openFailed,
  openAlreadyOpen,
  openNameTaken,
  openNotFound,
  openTooManyFiles,
  writeFailed,
  writeDiskFull,
  closeWriteFailed,
  closeWriteDiskFull,
  closeFailed,
  closeFailedDiskFull,
  // The storage layer.
  storageExhausted,
  // Trapped arithmetic (MATH).
  mathInvalid,
  mathDivideByZero,
  mathOverflow,
  mathSquareRoot,
  mathStackOverflow,
  mathStackUnderflow,
  // Squares through pow (MATH).
  powDomain,
  powSingularity,
  powOverflow,
  powUnderflow,
  powTotalLoss,
  powPartialLoss,
  // The record writer's layouts (WRITE).
  layoutNoOpening,
  layoutUnbalanced,
  layoutTabToZero,
  layoutTooDeep,
  layoutOpenLiteral,
  layoutBadCharacter,
  layoutItemMismatch,
  layoutNoDataStep,
  layoutTooLarge,
};

struct FailureEntry {
  FailureCode code;
  char letter;          // 'M' for arithmetic faults, 'F' for everything else
  std::int16_t number;  // four digits in the report
  StatementKind kind;
  const char* message;  // one line, names the failure plainly; may hold placeholders
};

inline constexpr FailureEntry kFailureTable[] = {
    {FailureCode::none, 'F', 0, StatementKind::none, ""},
    {FailureCode::integerOutOfRange, 'F', 6100, StatementKind::read,
     "\"{value}\" is beyond the integer range -2147483648 to 2147483647 ({quantity}, line {line} of {file})"},
    {FailureCode::integerBadCharacter, 'F', 6101, StatementKind::read,
     "\"{value}\" is not an integer ({quantity}, line {line} of {file})"},
    {FailureCode::realOutOfRange, 'F', 6102, StatementKind::read,
     "\"{value}\" is too large for a real number ({quantity}, line {line} of {file})"},
    {FailureCode::realInvalid, 'F', 6103, StatementKind::read,
     "\"{value}\" is not a real number ({quantity}, line {line} of {file})"},
    {FailureCode::basedIntegerSecondSign, 'F', 6302, StatementKind::read,
     "\"{value}\" has a second \"#\" ({quantity}, line {line} of {file})"},
    {FailureCode::basedIntegerBadBase, 'F', 6303, StatementKind::read,
     "\"{value}\" has a base outside 2 to 36 before its \"#\" ({quantity}, line {line} of {file})"},
    {FailureCode::repeatCountZero, 'F', 6502, StatementKind::read,
     "\"{value}\" repeats a value zero times; a repeat count before \"*\" is at least 1 ({quantity}, line {line} of {file})"},
    {FailureCode::repeatCountTwice, 'F', 6503, StatementKind::read,
     "\"{value}\" has two repeat counts; a value takes one \"*\" at most ({quantity}, line {line} of {file})"},
    {FailureCode::quotedNumber, 'F', 6504, StatementKind::read,
     "\"{value}\" is quoted or in parentheses; a number is written without them ({quantity}, line {line} of {file})"},
    {FailureCode::repeatCountNotInteger, 'F', 6101, StatementKind::read,
     "\"{value}\": what stands before \"*\" is a repeat count and must be a whole number; quote a title "
     "that holds \"*\" ({quantity}, line {line} of {file})"},
    {FailureCode::tooFewNodes, 'F', 6100, StatementKind::read,
     "the number of grid points is {value}; it must be at least 3 (line {line} of {file})"},
    {FailureCode::dataFileCreatedEmpty, 'F', 6501, StatementKind::read,
     "{file} was missing and has been created empty; put the ten values in it, each at the start of a line"},
    {FailureCode::dataFileEndsBeforeValue, 'F', 6501, StatementKind::read,
     "{file} ends before value {ordinal} of 10 ({quantity}); each value starts a line of its own"},
    {FailureCode::dataFileEndsInQuotes, 'F', 6501, StatementKind::read,
     "{file} ends inside the quoted value that starts on line {line} ({quantity}); it needs its closing quote"},
    {FailureCode::plotScriptCreatedEmpty, 'F', 6501, StatementKind::read,
     "{file} was missing and has been created empty: its first six lines must be your plot commands "
     "(examples/ has a {file} to start from)"},
    {FailureCode::plotScriptTooShort, 'F', 6501, StatementKind::read,
     "{file} has {records} of the 6 lines it needs: its first six lines are your plot commands "
     "(examples/ has a {file} to start from)"},
    {FailureCode::readFailed, 'F', 6500, StatementKind::read, "cannot read file {file}: {reason}"},
    {FailureCode::readPastEnd, 'F', 6501, StatementKind::read, "end of file {file} reached during a read"},
    {FailureCode::openFailed, 'F', 6414, StatementKind::open, "cannot open file {file}: {reason}"},
    {FailureCode::openAlreadyOpen, 'F', 6414, StatementKind::open, "file {file} is already open in this run"},
    {FailureCode::openNameTaken, 'F', 6415, StatementKind::open, "cannot open file {file}: {reason}"},
    {FailureCode::openNotFound, 'F', 6416, StatementKind::open, "cannot open file {file}: {reason}"},
    {FailureCode::openTooManyFiles, 'F', 6417, StatementKind::open, "cannot open file {file}: {reason}"},
    {FailureCode::writeFailed, 'F', 6421, StatementKind::write, "cannot write file {file}: {reason}"},
    {FailureCode::writeDiskFull, 'F', 6422, StatementKind::write, "cannot write file {file}: {reason}"},
    {FailureCode::closeWriteFailed, 'F', 6421, StatementKind::close, "cannot write file {file}: {reason}"},
    {FailureCode::closeWriteDiskFull, 'F', 6422, StatementKind::close, "cannot write file {file}: {reason}"},
    {FailureCode::closeFailed, 'F', 6421, StatementKind::close, "cannot close file {file}: {reason}"},
    {FailureCode::closeFailedDiskFull, 'F', 6422, StatementKind::close, "cannot close file {file}: {reason}"},
    {FailureCode::storageExhausted, 'F', 6772, StatementKind::none, "insufficient memory: {bytes} bytes of arrays cannot be obtained"},
    {FailureCode::mathInvalid, 'M', 6101, StatementKind::math, "floating-point error: invalid"},
    {FailureCode::mathDivideByZero, 'M', 6103, StatementKind::math, "floating-point error: divide by zero"},
    {FailureCode::mathOverflow, 'M', 6104, StatementKind::math, "floating-point error: overflow"},
    {FailureCode::mathSquareRoot, 'M', 6108, StatementKind::math, "floating-point error: square root"},
    {FailureCode::mathStackOverflow, 'M', 6110, StatementKind::math, "floating-point error: stack overflow"},
    {FailureCode::mathStackUnderflow, 'M', 6111, StatementKind::math, "floating-point error: stack underflow"},
    {FailureCode::powDomain, 'M', 6201, StatementKind::math, "**: DOMAIN error"},
    {FailureCode::powSingularity, 'M', 6202, StatementKind::math, "**: SING error"},
    {FailureCode::powOverflow, 'M', 6203, StatementKind::math, "**: OVERFLOW error"},
    {FailureCode::powUnderflow, 'M', 6204, StatementKind::math, "**: UNDERFLOW error"},
    {FailureCode::powTotalLoss, 'M', 6205, StatementKind::math, "**: TLOSS error"},
    {FailureCode::powPartialLoss, 'M', 6206, StatementKind::math, "**: PLOSS error"},
    {FailureCode::layoutNoOpening, 'F', 6981, StatementKind::write, "the layout does not start with an opening parenthesis"},
    {FailureCode::layoutUnbalanced, 'F', 6982, StatementKind::write, "the layout has unbalanced parentheses"},
    {FailureCode::layoutTabToZero, 'F', 6983, StatementKind::write, "the layout tabs to column 0"},
    {FailureCode::layoutTooDeep, 'F', 6984, StatementKind::write, "the layout nests more than 16 groups"},
    {FailureCode::layoutOpenLiteral, 'F', 6985, StatementKind::write, "a literal of the layout has no closing apostrophe"},
    {FailureCode::layoutBadCharacter, 'F', 6986, StatementKind::write, "the layout holds a character that belongs to no layout element"},
    {FailureCode::layoutItemMismatch, 'F', 6987, StatementKind::write, "an item does not match the kind of its layout field"},
    {FailureCode::layoutNoDataStep, 'F', 6988, StatementKind::write, "items are left over and the layout has no field to take them"},
    {FailureCode::layoutTooLarge, 'F', 6989, StatementKind::write, "the layout is too large"},
};

// The table is in the order of the codes, so a code is its own index.
constexpr bool failureTableInOrder() {
  std::size_t index = 0;
  for (const FailureEntry& entry : kFailureTable) {
    if (static_cast<std::size_t>(entry.code) != index++) return false;
  }
  return true;
}
static_assert(failureTableInOrder(), "kFailureTable must list the codes in their order");
static_assert(static_cast<std::size_t>(FailureCode::layoutTooLarge) + 1 ==
              sizeof kFailureTable / sizeof kFailureTable[0], "every code has its entry");

constexpr const FailureEntry& failureEntry(FailureCode code) {
  return kFailureTable[static_cast<std::size_t>(code)];
}
// The number of a failure; 0 for none.
constexpr int failureNumber(FailureCode code) { return failureEntry(code).number; }

}  // namespace zandovir
