// The one table of the run's failures: every failure the run can report, with its
// letter, number, statement kind and message, named once. Nothing else in the
// program spells a failure number; the reader, the file layer, the arithmetic, the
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

// Where a failure comes from: the sets of codes that callers test (the reader's
// refusals, the file layer's) are taken from here, never listed by hand.
enum class FailureOrigin : std::uint8_t {
  none,
  valueText,    // the value reader: a text that is not a value of its kind
  valueSyntax,  // the value reader: its repeat counts and based integers misused
  dataFile,     // the problem data file as a whole: too few nodes, ended early
  plotScript,   // a plot script without its six lines
  fileLayer,    // open, read, write, close
  storage,      // the arrays
  trap,         // trapped arithmetic
  power,        // the power routine's own errors
  layout,       // a layout of the record writer
};

// The one table, one row per failure: X(name, origin, letter, number, kind, message).
// The enumeration, the entries and the names are all made from these rows.
#define ZANDOVIR_FAILURES(X) \
  X(none, none, 'F', 0, none, "") \
  /* The value reader: a text that is not a value of its kind (READ). */ \
  X(integerOutOfRange, valueText, 'F', 6100, read, \
    "\"{value}\" is beyond the integer range -2147483648 to 2147483647 ({quantity}, line {line} of {file})") \
  X(integerBadCharacter, valueText, 'F', 6101, read, \
    "\"{value}\" is not an integer ({quantity}, line {line} of {file})") \
  X(realOutOfRange, valueText, 'F', 6102, read, \
    "\"{value}\" is too large for a real number ({quantity}, line {line} of {file})") \
  X(realInvalid, valueText, 'F', 6103, read, "\"{value}\" is not a real number ({quantity}, line {line} of {file})") \
  /* The value reader: its own syntax misused (READ). */ \
  X(basedIntegerSecondSign, valueSyntax, 'F', 6302, read, \
    "\"{value}\" has a second \"#\" ({quantity}, line {line} of {file})") \
  X(basedIntegerBadBase, valueSyntax, 'F', 6303, read, \
    "\"{value}\" has a base outside 2 to 36 before its \"#\" ({quantity}, line {line} of {file})") \
  X(repeatCountZero, valueSyntax, 'F', 6502, read, \
    "\"{value}\" repeats a value zero times; a repeat count before \"*\" is at least 1 ({quantity}, line {line} of {file})") \
  X(repeatCountTwice, valueSyntax, 'F', 6503, read, \
    "\"{value}\" has two repeat counts; a value takes one \"*\" at most ({quantity}, line {line} of {file})") \
  /* The value reader: a text that is not a value of its kind (READ). */ \
  X(quotedNumber, valueText, 'F', 6504, read, \
    "\"{value}\" is quoted or in parentheses; a number is written without them ({quantity}, line {line} of {file})") \
  X(repeatCountNotInteger, valueText, 'F', 6101, read, \
    "\"{value}\": what stands before \"*\" is a repeat count and must be a whole number; quote a title " "that holds \"*\" ({quantity}, line {line} of {file})") \
  /* The problem data file as a whole (READ). */ \
  X(tooFewNodes, dataFile, 'F', 6100, read, \
    "the number of grid points is {value}; it must be at least 3 (line {line} of {file})") \
  X(dataFileCreatedEmpty, dataFile, 'F', 6501, read, \
    "{file} was missing and has been created empty; put the ten values in it, each at the start of a line") \
  X(dataFileEndsBeforeValue, dataFile, 'F', 6501, read, \
    "{file} ends before value {ordinal} of 10 ({quantity}); each value starts a line of its own") \
  X(dataFileEndsInQuotes, dataFile, 'F', 6501, read, \
    "{file} ends inside the quoted value that starts on line {line} ({quantity}); it needs its closing quote") \
  /* The plot scripts (READ). */ \
  X(plotScriptCreatedEmpty, plotScript, 'F', 6501, read, \
    "{file} was missing and has been created empty: its first six lines must be your plot commands " "(examples/ has a {file} to start from)") \
  X(plotScriptTooShort, plotScript, 'F', 6501, read, \
    "{file} has {records} of the 6 lines it needs: its first six lines are your plot commands " "(examples/ has a {file} to start from)") \
  /* The file layer. */ \
  X(readFailed, fileLayer, 'F', 6500, read, "cannot read file {file}: {reason}") \
  X(readPastEnd, fileLayer, 'F', 6501, read, "end of file {file} reached during a read") \
  X(openFailed, fileLayer, 'F', 6414, open, "cannot open file {file}: {reason}") \
  X(openAlreadyOpen, fileLayer, 'F', 6414, open, "file {file} is already open in this run") \
  X(openNameTaken, fileLayer, 'F', 6415, open, "cannot open file {file}: {reason}") \
  X(openNotFound, fileLayer, 'F', 6416, open, "cannot open file {file}: {reason}") \
  X(openTooManyFiles, fileLayer, 'F', 6417, open, "cannot open file {file}: {reason}") \
  X(writeFailed, fileLayer, 'F', 6421, write, "cannot write file {file}: {reason}") \
  X(writeDiskFull, fileLayer, 'F', 6422, write, "cannot write file {file}: {reason}") \
  X(closeWriteFailed, fileLayer, 'F', 6421, close, "cannot write file {file}: {reason}") \
  X(closeWriteDiskFull, fileLayer, 'F', 6422, close, "cannot write file {file}: {reason}") \
  X(closeFailed, fileLayer, 'F', 6421, close, "cannot close file {file}: {reason}") \
  X(closeFailedDiskFull, fileLayer, 'F', 6422, close, "cannot close file {file}: {reason}") \
  /* The storage layer. */ \
  X(storageExhausted, storage, 'F', 6772, none, "insufficient memory: {bytes} bytes of arrays cannot be obtained") \
  /* Trapped arithmetic (MATH). */ \
  X(mathInvalid, trap, 'M', 6101, math, "floating-point error: invalid") \
  X(mathDivideByZero, trap, 'M', 6103, math, "floating-point error: divide by zero") \
  X(mathOverflow, trap, 'M', 6104, math, "floating-point error: overflow") \
  X(mathSquareRoot, trap, 'M', 6108, math, "floating-point error: square root") \
  X(mathStackOverflow, trap, 'M', 6110, math, "floating-point error: stack overflow") \
  X(mathStackUnderflow, trap, 'M', 6111, math, "floating-point error: stack underflow") \
  /* Squares through pow (MATH). */ \
  X(powDomain, power, 'M', 6201, math, "**: DOMAIN error") \
  X(powSingularity, power, 'M', 6202, math, "**: SING error") \
  X(powOverflow, power, 'M', 6203, math, "**: OVERFLOW error") \
  X(powUnderflow, power, 'M', 6204, math, "**: UNDERFLOW error") \
  X(powTotalLoss, power, 'M', 6205, math, "**: TLOSS error") \
  X(powPartialLoss, power, 'M', 6206, math, "**: PLOSS error") \
  /* The record writer's layouts (WRITE). */ \
  X(layoutNoOpening, layout, 'F', 6981, write, "the layout does not start with an opening parenthesis") \
  X(layoutUnbalanced, layout, 'F', 6982, write, "the layout has unbalanced parentheses") \
  X(layoutTabToZero, layout, 'F', 6983, write, "the layout tabs to column 0") \
  X(layoutTooDeep, layout, 'F', 6984, write, "the layout nests more than 16 groups") \
  X(layoutOpenLiteral, layout, 'F', 6985, write, "a literal of the layout has no closing apostrophe") \
  X(layoutBadCharacter, layout, 'F', 6986, write, "the layout holds a character that belongs to no layout element") \
  X(layoutItemMismatch, layout, 'F', 6987, write, "an item does not match the kind of its layout field") \
  X(layoutNoDataStep, layout, 'F', 6988, write, "items are left over and the layout has no field to take them") \
  X(layoutTooLarge, layout, 'F', 6989, write, "the layout is too large")

enum class FailureCode : std::uint8_t {
#define ZANDOVIR_FAILURE_CODE(name, origin, letter, number, kind, message) name,
  ZANDOVIR_FAILURES(ZANDOVIR_FAILURE_CODE)
#undef ZANDOVIR_FAILURE_CODE
};

struct FailureEntry {
  FailureCode code;
  const char* name;     // the code's name as the source spells it
  FailureOrigin origin;
  char letter;          // 'M' for arithmetic faults, 'F' for everything else
  std::int16_t number;  // four digits in the report
  StatementKind kind;
  const char* message;  // one line, names the failure plainly; may hold placeholders
};

inline constexpr FailureEntry kFailureTable[] = {
#define ZANDOVIR_FAILURE_ENTRY(name, origin, letter, number, kind, message) \
  {FailureCode::name, #name, FailureOrigin::origin, letter, number, StatementKind::kind, message},
    ZANDOVIR_FAILURES(ZANDOVIR_FAILURE_ENTRY)
#undef ZANDOVIR_FAILURE_ENTRY
};
inline constexpr std::size_t kFailureCount = sizeof kFailureTable / sizeof kFailureTable[0];

constexpr const FailureEntry& failureEntry(FailureCode code) {
  return kFailureTable[static_cast<std::size_t>(code)];
}
// The number of a failure; 0 for none.
constexpr int failureNumber(FailureCode code) { return failureEntry(code).number; }
// The code's name as the source spells it, for tests and the fuzz targets' messages.
constexpr const char* failureName(FailureCode code) { return failureEntry(code).name; }
constexpr FailureOrigin failureOrigin(FailureCode code) { return failureEntry(code).origin; }
// A failure of the value reader itself, of either kind.
constexpr bool isValueReaderFailure(FailureCode code) {
  return failureOrigin(code) == FailureOrigin::valueText || failureOrigin(code) == FailureOrigin::valueSyntax;
}

}  // namespace zandovir
