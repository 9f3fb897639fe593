// The free-form value reader: one value per read operation, taken from the start of
// a record, and the reading of the problem data file with it.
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
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "run/value_reader.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

constexpr FailureCode kOk = FailureCode::none;

// Characters of an undelimited value beyond the work area are dropped: no valid
// value of the problem data file comes near this length, the value still ends at
// its separator, and a title is cut far below it anyway.
constexpr int kWorkAreaSize = 520;

// Only the first 25 significant digits of a real take part in its conversion.
constexpr int kSignificantDigits = 25;

// The first 25 digits of the midpoint between the largest double and 2^1024, read as
// 0.d1d2...d25 times 10^309. The midpoint itself goes on with nonzero digits, so a
// 25-digit value is either at most this (finite) or above the midpoint (overflow).
constexpr char kOverflowDigits[] = "1797693134862315807937289";

enum class ScanMode { plain, parenthesised, quoted };

struct ReaderState {
  // The value as written, for a failure report: its bytes from the first that is
  // no blank (the first kShownValueBytes of them kept), and the record it starts in.
  char asWritten[kShownValueBytes];
  std::size_t asWrittenLength = 0;
  std::uint64_t line = 0;  // 0 until the value's first byte
  // The value's line from its first byte to the record end, kept when `keepLine`
  // asks for it: the data file's reports show a line that holds more than its value.
  bool keepLine = false;
  char lineText[sizeof ValueOrigin{}.lineText];
  std::size_t lineTextLength = 0;
  bool endedAtRecordEnd = false;
  bool repeatTaken = false;  // a repeat count was taken in this value
  ScanMode mode = ScanMode::plain;
  unsigned char quote = 0;
  int workLength = 0;
  int quotedLength = 0;  // characters of a quoted value, stored or dropped
  char workArea[kWorkAreaSize];
};

// Where the characters of a quoted value go: straight into a text target, up to its
// width. Numbers take none (a quoted number is refused after the scan).
struct QuotedTarget {
  char* chars = nullptr;
  int width = 0;
};

// --- Bytes and records ----------------------------------------------------------

FailureCode statusFailure(IoStatus status) {
  if (status == IoStatus::ok) return kOk;
  return status == IoStatus::end ? FailureCode::readPastEnd : FailureCode::readFailed;
}

// Takes the next byte; a failure at the end of the data or on a read error.
FailureCode fetch(TextFile& file, unsigned char* byte) { return statusFailure(tryNextByte(file, byte)); }

// The byte just taken is a CR or LF: it is given back and the record is consumed
// through its LF, so the scan goes on at the start of the next record.
FailureCode passRecordEnd(TextFile& file) {
  ungetByte(file);
  return statusFailure(trySkipRecord(file));
}

bool isRecordEnd(unsigned char byte) { return byte == '\r' || byte == '\n'; }

// A quoted value goes on in the next record, whose first character is dropped; an
// empty record there is passed the same way, whatever its line end.
// Precondition: the record end of the quoted value has just been passed.
FailureCode enterNextRecordOfQuoted(TextFile& file) {
  for (;;) {
    unsigned char dropped = 0;
    if (const FailureCode failure = fetch(file, &dropped); failure != kOk) return failure;
    if (!isRecordEnd(dropped)) return kOk;
    if (const FailureCode failure = passRecordEnd(file); failure != kOk) return failure;
  }
}

// --- Integers -------------------------------------------------------------------

// 0..35 for 0-9, a-z, A-Z; -1 for anything else.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Steps over a leading sign at chars[*at]; true when it was a minus.
bool takeSign(const char* chars, int length, int* at) {
  if (*at < length && (chars[*at] == '+' || chars[*at] == '-')) return chars[(*at)++] == '-';
  return false;
}

// Converts chars[0..length) by the integer rules (sign, decimal digits, based form).
// Character faults are found from left to right; the range is judged last.
// Precondition: length >= 0.
FailureCode convertInteger(const char* chars, int length, std::int32_t* out) {
  assert(length >= 0);
  if (length == 11 && std::memcmp(chars, "-2147483648", 11) == 0) {
    *out = INT32_MIN;
    return kOk;
  }
  int i = 0;
  const bool negative = takeSign(chars, length, &i);
  const int digitsStart = i;
  // Saturates far above every limit, so no digit string can wrap it.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  int base = 10;
  bool based = false;
  for (; i < length; ++i) {
    const char c = chars[i];
    if (c == '#') {
      if (based) return FailureCode::basedIntegerSecondSign;
      if (i > digitsStart) {
        if (value < 2 || value > 36) return FailureCode::basedIntegerBadBase;
        base = static_cast<int>(value);
      } else {
        base = 16;
      }
      based = true;
      value = 0;
      continue;
    }
    const int digit = digitValue(c);
    const int limit = based ? base : 10;
    if (digit < 0 || digit >= limit) return FailureCode::integerBadCharacter;
    value = value * static_cast<std::uint64_t>(limit) + static_cast<std::uint64_t>(digit);
    if (value > kSaturated) value = kSaturated;
  }
  // Decimal values are magnitudes; other bases give the bits of the integer, the
  // sign bit included.
  const std::uint64_t largest = (!based || base == 10) ? 2147483647u : 0xFFFFFFFFu;
  if (value > largest) return FailureCode::integerOutOfRange;
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  if (negative) pattern = 0u - pattern;
  *out = static_cast<std::int32_t>(pattern);
  return kOk;
}

// --- Reals ----------------------------------------------------------------------

// The significant digits of a mantissa: the value is 0.kept times 10^(keptCount + scale).
struct Mantissa {
  char kept[kSignificantDigits];
  int keptCount = 0;
  int scale = 0;  // the value is kept * 10^scale (before the exponent)
  int digits = 0;  // digits written, leading zeros and dropped ones included
};

// Scans digits and at most one point from chars[*at], up to the first other
// character; keeps the first 25 significant digits. Fails on a second point or
// when there is no digit.
FailureCode scanMantissa(const char* chars, int length, int* at, Mantissa* mantissa) {
  bool afterPoint = false;
  for (; *at < length; ++*at) {
    const char c = chars[*at];
    if (c == '.') {
      if (afterPoint) return FailureCode::realInvalid;
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++mantissa->digits;
    if (mantissa->keptCount == 0 && c == '0') {
      if (afterPoint) --mantissa->scale;
      continue;
    }
    if (mantissa->keptCount < kSignificantDigits) {
      mantissa->kept[mantissa->keptCount++] = c;
      if (afterPoint) --mantissa->scale;
    } else if (!afterPoint) {
      ++mantissa->scale;  // a truncated digit before the point still counts in the magnitude
    }
  }
  return mantissa->digits == 0 ? FailureCode::realInvalid : kOk;
}

// Scans the exponent that starts at chars[*at] (a letter with an optional sign, or a
// sign alone) through the end of the characters; nothing there is exponent 0.
// Exponents saturate far beyond every one that can matter.
FailureCode scanExponent(const char* chars, int length, int* at, long* exponent) {
  constexpr long kExponentLimit = 100000000;
  *exponent = 0;
  int i = *at;
  if (i >= length) return kOk;
  const char c = chars[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    if (i < length && (chars[i] == '+' || chars[i] == '-')) ++i;
  } else if (c == '+' || c == '-') {
    ++i;
  } else {
    return FailureCode::realInvalid;
  }
  const bool negative = chars[i - 1] == '-';
  const int digitsStart = i;
  for (; i < length; ++i) {
    const char d = chars[i];
    if (d < '0' || d > '9') return FailureCode::realInvalid;
    *exponent = *exponent * 10 + (d - '0');
    if (*exponent > kExponentLimit) *exponent = kExponentLimit;
  }
  if (i == digitsStart) return FailureCode::realInvalid;
  if (negative) *exponent = -*exponent;
  *at = i;
  return kOk;
}

// Refuses a value beyond the largest double, judged on the decimal digits alone.
// Precondition: mantissa.keptCount > 0.
FailureCode checkRealRange(const Mantissa& mantissa, long decimalExponent) {
  assert(mantissa.keptCount > 0);
  const long leading = decimalExponent + mantissa.keptCount;  // value = 0.kept x 10^leading
  if (leading > 309) return FailureCode::realOutOfRange;
  if (leading < 309) return kOk;
  char padded[kSignificantDigits];
  std::memset(padded, '0', sizeof padded);
  std::memcpy(padded, mantissa.kept, static_cast<std::size_t>(mantissa.keptCount));
  return std::memcmp(padded, kOverflowDigits, kSignificantDigits) > 0 ? FailureCode::realOutOfRange : kOk;
}

// kept x 10^decimalExponent rounded once to a double; a value that rounds to zero
// gives 0. Precondition: mantissa.keptCount > 0 and the range has been checked.
FailureCode roundToDouble(const Mantissa& mantissa, long decimalExponent, double* magnitude) {
  assert(mantissa.keptCount > 0);
  // from_chars rounds correctly, raises no floating-point exception, and reports
  // a result that rounds to zero as out of range.
  char text[kSignificantDigits + 16];
  std::memcpy(text, mantissa.kept, static_cast<std::size_t>(mantissa.keptCount));
  char* end = text + mantissa.keptCount;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, decimalExponent).ptr;
  double converted = 0.0;
  const std::from_chars_result result = std::from_chars(text, end, converted, std::chars_format::scientific);
  const long leading = decimalExponent + mantissa.keptCount;
  if (result.ec == std::errc{}) {
    *magnitude = converted;
  } else if (result.ec != std::errc::result_out_of_range || leading > 0) {
    return FailureCode::realInvalid;  // cannot happen for digits and an exponent
  } else {
    *magnitude = 0.0;
  }
  return kOk;
}

// Converts chars[0..length) by the real rules. The range is decided from the decimal
// digits before any floating-point operation, so no conversion can overflow.
// Precondition: length >= 0.
FailureCode convertReal(const char* chars, int length, double* out) {
  assert(length >= 0);
  int at = 0;
  const bool negative = takeSign(chars, length, &at);
  Mantissa mantissa;
  if (const FailureCode failure = scanMantissa(chars, length, &at, &mantissa); failure != kOk) return failure;
  long exponent = 0;
  if (const FailureCode failure = scanExponent(chars, length, &at, &exponent); failure != kOk) return failure;
  double magnitude = 0.0;
  if (mantissa.keptCount > 0) {
    const long decimalExponent = static_cast<long>(mantissa.scale) + exponent;
    if (const FailureCode failure = checkRealRange(mantissa, decimalExponent); failure != kOk) return failure;
    if (const FailureCode failure = roundToDouble(mantissa, decimalExponent, &magnitude); failure != kOk) {
      return failure;
    }
  }
  *out = negative ? -magnitude : magnitude;
  return kOk;
}

// --- Scanning one value -----------------------------------------------------------

void appendToWorkArea(ReaderState& state, unsigned char byte) {
  if (state.workLength < kWorkAreaSize) state.workArea[state.workLength++] = static_cast<char>(byte);
}

// The work area so far is a repeat count: checked and dropped. Every read operation
// takes a single value, so the repetitions a count announces are never delivered.
FailureCode takeRepeatCount(ReaderState& state) {
  if (state.repeatTaken) return FailureCode::repeatCountTwice;
  std::int32_t count = 0;
  if (const FailureCode failure = convertInteger(state.workArea, state.workLength, &count); failure != kOk) {
    // Mostly an unquoted title holding "*" (Caso*1): the report says so.
    return failure == FailureCode::integerBadCharacter ? FailureCode::repeatCountNotInteger : failure;
  }
  // A count below one repeats nothing; 0 (also an empty count) is the case the
  // reader is known for, a negative count is refused alike.
  if (count <= 0) return FailureCode::repeatCountZero;
  state.repeatTaken = true;
  state.workLength = 0;
  return kOk;
}

// One character of a quoted value: stored up to the target's width; the closing
// quote ends the value (*ended), a doubled one stands for one quote.
// Precondition: state.mode is quoted.
FailureCode quotedCharacter(TextFile& file, ReaderState& state, QuotedTarget quoted, unsigned char c,
                            bool* ended) {
  assert(state.mode == ScanMode::quoted);
  if (c == state.quote) {
    unsigned char next = 0;
    if (const FailureCode failure = fetch(file, &next); failure != kOk) return failure;
    if (next != state.quote) {
      // The finishing step must still find the record end.
      if (next == '\n') ungetByte(file);
      *ended = true;
      return kOk;
    }
  }
  if (state.quotedLength < quoted.width) quoted.chars[state.quotedLength] = static_cast<char>(c);
  if (state.quotedLength < INT32_MAX) ++state.quotedLength;
  return kOk;
}

// One character outside quotes (a record end comes as a blank): opens a body, takes
// a repeat count, ends the value (*ended) or joins the work area.
// Precondition: state.mode is not quoted.
FailureCode unquotedCharacter(ReaderState& state, unsigned char c, bool* ended) {
  assert(state.mode != ScanMode::quoted);
  const bool empty = state.workLength == 0;
  if (c == ' ' || c == '\t') {
    if (state.mode == ScanMode::parenthesised || (empty && !state.repeatTaken)) return kOk;
    *ended = true;
  } else if (c == '(' && empty) {
    state.mode = ScanMode::parenthesised;
  } else if (c == ')' && state.mode == ScanMode::parenthesised) {
    *ended = true;
  } else if ((c == '\'' || c == '"') && empty) {
    state.mode = ScanMode::quoted;
    state.quote = c;
  } else if (c == '*') {
    return takeRepeatCount(state);
  } else if ((c == ',' && state.mode == ScanMode::plain) || c == '/') {
    *ended = true;
  } else {
    appendToWorkArea(state, c);
  }
  return kOk;
}

void keepLineByte(ReaderState& state, unsigned char c) {
  if (state.keepLine && state.lineTextLength < sizeof state.lineText) {
    state.lineText[state.lineTextLength++] = static_cast<char>(c);
  }
}

// Keeps byte c of the value as written; leading blanks are not part of it. True
// when c was kept.
bool keepAsWritten(const TextFile& file, ReaderState& state, unsigned char c) {
  if (state.line == 0) {
    if (c == ' ' || c == '\t') return false;
    state.line = file.recordsTaken + 1;
  }
  if (state.asWrittenLength < kShownValueBytes) state.asWritten[state.asWrittenLength] = static_cast<char>(c);
  ++state.asWrittenLength;
  keepLineByte(state, c);
  return true;
}

bool isSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Scans one value (see the grammar above); on return the work area or the quoted
// target holds its characters.
FailureCode scanValue(TextFile& file, ReaderState& state, QuotedTarget quoted) {
  state.workLength = 0;
  state.quotedLength = 0;
  state.mode = ScanMode::plain;
  state.endedAtRecordEnd = false;
  state.repeatTaken = false;
  state.asWrittenLength = 0;
  state.line = 0;
  for (bool ended = false; !ended;) {
    unsigned char c = 0;
    if (const FailureCode failure = fetch(file, &c); failure != kOk) return failure;
    const bool kept = !isRecordEnd(c) && keepAsWritten(file, state, c);
    if (isRecordEnd(c)) {
      if (const FailureCode failure = passRecordEnd(file); failure != kOk) return failure;
      if (state.mode == ScanMode::quoted) {
        if (const FailureCode failure = enterNextRecordOfQuoted(file); failure != kOk) return failure;
        continue;
      }
      if (state.workLength > 0) state.endedAtRecordEnd = true;
      c = ' ';
    }
    const bool wasQuoted = state.mode == ScanMode::quoted;
    const FailureCode failure = wasQuoted ? quotedCharacter(file, state, quoted, c, &ended)
                                          : unquotedCharacter(state, c, &ended);
    if (failure != kOk) return failure;
    // The separator that ends an unquoted value is not part of it.
    if (ended && kept && !wasQuoted && isSeparator(c)) --state.asWrittenLength;
  }
  return kOk;
}

bool isNull(const ReaderState& state) {
  return state.mode == ScanMode::quoted ? state.quotedLength == 0 : state.workLength == 0;
}

// The finishing step of a read operation: the rest of the record in which the value
// ended, unless the record end that ended it was consumed already.
FailureCode finishRead(TextFile& file, ReaderState& state) {
  if (state.endedAtRecordEnd) return kOk;
  if (!state.keepLine) return statusFailure(trySkipRecord(file));
  // The same record end as trySkipRecord finds, its bytes kept on the way.
  for (;;) {
    unsigned char c = 0;
    if (const FailureCode failure = fetch(file, &c); failure != kOk) return failure;
    if (c == '\n') return kOk;
    if (c != '\r') keepLineByte(state, c);
  }
}

// --- Read operations --------------------------------------------------------------

FailureCode scanIntegerValue(TextFile& file, ReaderState& state, std::int32_t* target) {
  FailureCode failure = scanValue(file, state, QuotedTarget{});
  if (failure == kOk && !isNull(state)) {
    if (state.mode != ScanMode::plain) return FailureCode::quotedNumber;
    failure = convertInteger(state.workArea, state.workLength, target);
  }
  return failure != kOk ? failure : finishRead(file, state);
}

FailureCode scanRealValue(TextFile& file, ReaderState& state, double* target) {
  FailureCode failure = scanValue(file, state, QuotedTarget{});
  if (failure == kOk && !isNull(state)) {
    if (state.mode != ScanMode::plain) return FailureCode::quotedNumber;
    failure = convertReal(state.workArea, state.workLength, target);
  }
  return failure != kOk ? failure : finishRead(file, state);
}

// Precondition: width >= 0 and target has room for width characters.
FailureCode scanTextValue(TextFile& file, ReaderState& state, char* target, int width) {
  assert(width >= 0);
  if (const FailureCode failure = scanValue(file, state, QuotedTarget{target, width}); failure != kOk) {
    return failure;
  }
  if (!isNull(state)) {
    int stored = 0;
    if (state.mode == ScanMode::quoted) {
      stored = state.quotedLength < width ? state.quotedLength : width;
    } else {
      stored = state.workLength < width ? state.workLength : width;
      std::memcpy(target, state.workArea, static_cast<std::size_t>(stored));
    }
    std::memset(target + stored, ' ', static_cast<std::size_t>(width - stored));
  }
  return finishRead(file, state);
}

// The end of the data during a read of `name`: in the problem data file, the report
// says which value is missing and why; elsewhere the plain end-of-file report.
FailureCode endOfDataFailure(const TextFile& file, const ReaderState& state, const ValueName& name) {
  if (name.ordinal == 0) return FailureCode::readPastEnd;
  if (file.created) return FailureCode::dataFileCreatedEmpty;
  if (state.mode == ScanMode::quoted) return FailureCode::dataFileEndsInQuotes;
  return FailureCode::dataFileEndsBeforeValue;
}

// Ends the run with the failure of a read operation on `file`, if there was one:
// the file, the line and the value as written, and which value it was.
void failRead(const TextFile& file, const ReaderState& state, const ValueName& name, FailureCode failure,
              const char* note = nullptr) {
  if (failure == kOk) return;
  if (failure == FailureCode::readPastEnd) failure = endOfDataFailure(file, state, name);
  FailureDetail detail{file.name, file.lastError};
  detail.line = state.line;
  detail.quantity = name.quantity;
  detail.ordinal = name.ordinal;
  detail.value = state.asWritten;
  detail.valueLength = state.asWrittenLength;
  detail.note = note;
  reportFailure(failure, detail);
}

}  // namespace

FailureCode scanInteger(TextFile& file, std::int32_t* target) {
  ReaderState state;
  return scanIntegerValue(file, state, target);
}

FailureCode scanReal(TextFile& file, double* target) {
  ReaderState state;
  return scanRealValue(file, state, target);
}

FailureCode scanText(TextFile& file, char* target, int width) {
  ReaderState state;
  return scanTextValue(file, state, target, width);
}

void readInteger(TextFile& file, std::int32_t* target, const ValueName& name) {
  ReaderState state;
  failRead(file, state, name, scanIntegerValue(file, state, target));
}

void readReal(TextFile& file, double* target, const ValueName& name) {
  ReaderState state;
  failRead(file, state, name, scanRealValue(file, state, target));
}

void readText(TextFile& file, char* target, int width, const ValueName& name) {
  ReaderState state;
  failRead(file, state, name, scanTextValue(file, state, target, width));
}

namespace {

// Lines holding more than blanks from the one where a failed value stands to the
// end of the file, that one included. A read that fails only ends the count.
int linesFromHere(TextFile& file, const ReaderState& state) {
  int lines = 1;
  bool blank = state.endedAtRecordEnd;  // else the rest of the value's own line comes first
  for (;;) {
    unsigned char c = 0;
    if (tryNextByte(file, &c) != IoStatus::ok) return lines;
    if (c == '\n') {
      blank = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && blank) {
      ++lines;
      blank = false;
    }
  }
}

// A value that cannot be read where fewer lines are left than values (the title
// included): most often a line above is missing, and the next value, the title
// above all, has moved up into its place.
const char* missingLineNote(TextFile& file, FailureCode failure, const ReaderState& state, DataValue value) {
  const bool refused = failure == FailureCode::quotedNumber || failure == FailureCode::realInvalid ||
                       failure == FailureCode::realOutOfRange || failure == FailureCode::integerBadCharacter ||
                       failure == FailureCode::integerOutOfRange || failure == FailureCode::repeatCountNotInteger;
  if (!refused || value == DataValue::title) return nullptr;
  const int valuesLeft = static_cast<int>(kDataValueCount) - static_cast<int>(value);
  if (linesFromHere(file, state) >= valuesLeft) return nullptr;
  return "the file has fewer lines left than values to read, so a line is probably missing above";
}

// Where the value just read stood: its line, its text and the whole line when more
// than the value stands there (trailing blanks aside).
void keepOrigin(const ReaderState& state, ValueOrigin& origin) {
  origin.line = state.line;
  const std::size_t written = state.asWrittenLength < sizeof origin.written ? state.asWrittenLength : sizeof origin.written;
  std::memcpy(origin.written, state.asWritten, written);
  origin.writtenLength = static_cast<std::uint8_t>(written);
  std::size_t lineLength = state.lineTextLength;
  while (lineLength > 0 && (state.lineText[lineLength - 1] == ' ' || state.lineText[lineLength - 1] == '\t')) --lineLength;
  const bool more = lineLength != written || std::memcmp(state.lineText, state.asWritten, written) != 0;
  origin.lineTextLength = more ? static_cast<std::uint8_t>(lineLength) : 0;
  if (more) std::memcpy(origin.lineText, state.lineText, lineLength);
}

// Reads value `value` of the data file with `scan`, or ends the run with its report.
template <typename Scan>
void readDataValue(TextFile& file, DataValue value, DataOrigins& origins, Scan scan) {
  const int ordinal = static_cast<int>(value) + 1;
  ReaderState state;
  state.keepLine = true;
  const FailureCode failure = scan(state);
  if (failure != kOk) {
    failRead(file, state, ValueName{ordinal, dataValueName(value)}, failure, missingLineNote(file, failure, state, value));
  }
  keepOrigin(state, origins.of(value));
}

// The first line after the title that holds more than blanks; 0 when there is none.
// A failing read only stops the search: the values are read already.
std::uint64_t firstLineNotRead(TextFile& file) {
  bool blank = true;
  for (;;) {
    unsigned char c = 0;
    if (tryNextByte(file, &c) != IoStatus::ok) return 0;
    if (c == '\n') {
      blank = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && blank) {
      return file.recordsTaken + 1;
    }
  }
}

}  // namespace

ProblemData readProblemData(TextFile& file, DataOrigins& origins) {
  using D = DataValue;
  ProblemData data;
  origins = DataOrigins{};
  openTextFile(file, origins.fileName);
  const auto integer = [&](std::int32_t* target) {
    return [&file, target](ReaderState& state) { return scanIntegerValue(file, state, target); };
  };
  const auto real = [&](double* target) {
    return [&file, target](ReaderState& state) { return scanRealValue(file, state, target); };
  };
  readDataValue(file, D::nodeCount, origins, integer(&data.nodeCount));
  readDataValue(file, D::length, origins, real(&data.length));
  readDataValue(file, D::leftTemperature, origins, real(&data.leftTemperature));
  readDataValue(file, D::rightTemperature, origins, real(&data.rightTemperature));
  readDataValue(file, D::conductivity, origins, real(&data.conductivity));
  readDataValue(file, D::heatSource, origins, real(&data.heatSource));
  readDataValue(file, D::expansionCoefficient, origins, real(&data.expansionCoefficient));
  readDataValue(file, D::youngsModulus, origins, real(&data.youngsModulus));
  readDataValue(file, D::sectionArea, origins, real(&data.sectionArea));
  readDataValue(file, D::title, origins, [&file, &data](ReaderState& state) {
    return scanTextValue(file, state, data.title, static_cast<int>(sizeof data.title));
  });
  origins.firstLineNotRead = firstLineNotRead(file);
  closeTextFile(file);
  // One point still reaches the grid, where its spacing divides by zero.
  if (data.nodeCount == 2 || data.nodeCount <= 0) {
    char count[12];
    const std::to_chars_result written = std::to_chars(count, count + sizeof count, data.nodeCount);
    FailureDetail detail{file.name};
    detail.line = origins.of(D::nodeCount).line;
    detail.value = count;
    detail.valueLength = static_cast<std::size_t>(written.ptr - count);
    reportFailure(FailureCode::tooFewNodes, detail);
  }
  return data;
}

ProblemData readProblemData(TextFile& file) {
  DataOrigins origins;
  return readProblemData(file, origins);
}

}  // namespace zandovir
