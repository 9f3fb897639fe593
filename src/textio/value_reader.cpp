// The free-form value reader: one value per read operation, taken from the start of
// a record (the forms it accepts are in value_reader.h). The conversion of the
// characters to an integer or a real is in value_conversion.cpp.
#include "textio/value_reader.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "textio/failure.h"
#include "textio/value_conversion.h"

namespace zandovir {
namespace {

constexpr FailureCode kOk = FailureCode::none;

// Characters of an undelimited value beyond the work area are dropped: no valid
// value of the problem data file comes near this length, the value still ends at
// its separator, and a title is cut far below it anyway.
constexpr int kWorkAreaSize = 520;

enum class ScanMode { plain, parenthesised, quoted };

// One read operation under way: what it tells its caller of the value (`seen`) and
// the scan's own state.
struct ReaderState {
  explicit ReaderState(ValueSeen& caller) : seen(caller) {}
  ValueSeen& seen;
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

void keepLineByte(ValueSeen& seen, unsigned char c) {
  if (seen.keepLine && seen.lineTextLength < sizeof seen.lineText) {
    seen.lineText[seen.lineTextLength++] = static_cast<char>(c);
  }
}

// Keeps byte c of the value as written; leading blanks are not part of it. True
// when c was kept.
bool keepAsWritten(const TextFile& file, ValueSeen& seen, unsigned char c) {
  if (seen.line == 0) {
    if (c == ' ' || c == '\t') return false;
    seen.line = file.recordsTaken + 1;
  }
  if (seen.asWrittenLength < kShownValueBytes) seen.asWritten[seen.asWrittenLength] = static_cast<char>(c);
  ++seen.asWrittenLength;
  keepLineByte(seen, c);
  return true;
}

bool isSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Scans one value (see the grammar in value_reader.h); on return the work area or
// the quoted target holds its characters.
FailureCode scanValue(TextFile& file, ReaderState& state, QuotedTarget quoted) {
  state.workLength = 0;
  state.quotedLength = 0;
  state.mode = ScanMode::plain;
  state.repeatTaken = false;
  state.seen.endedAtRecordEnd = false;
  state.seen.asWrittenLength = 0;
  state.seen.lineTextLength = 0;
  state.seen.line = 0;
  for (bool ended = false; !ended;) {
    unsigned char c = 0;
    if (const FailureCode failure = fetch(file, &c); failure != kOk) return failure;
    const bool kept = !isRecordEnd(c) && keepAsWritten(file, state.seen, c);
    if (isRecordEnd(c)) {
      if (const FailureCode failure = passRecordEnd(file); failure != kOk) return failure;
      if (state.mode == ScanMode::quoted) {
        if (const FailureCode failure = enterNextRecordOfQuoted(file); failure != kOk) return failure;
        continue;
      }
      if (state.workLength > 0) state.seen.endedAtRecordEnd = true;
      c = ' ';
    }
    const bool wasQuoted = state.mode == ScanMode::quoted;
    const FailureCode failure = wasQuoted ? quotedCharacter(file, state, quoted, c, &ended)
                                          : unquotedCharacter(state, c, &ended);
    if (failure != kOk) return failure;
    // The separator that ends an unquoted value is not part of it.
    if (ended && kept && !wasQuoted && isSeparator(c)) --state.seen.asWrittenLength;
  }
  return kOk;
}

bool isNull(const ReaderState& state) {
  return state.mode == ScanMode::quoted ? state.quotedLength == 0 : state.workLength == 0;
}

// The finishing step of a read operation: the rest of the record in which the value
// ended, unless the record end that ended it was consumed already.
FailureCode finishRead(TextFile& file, ReaderState& state) {
  if (state.seen.endedAtRecordEnd) return kOk;
  if (!state.seen.keepLine) return statusFailure(trySkipRecord(file));
  // The same record end as trySkipRecord finds, its bytes kept on the way.
  for (;;) {
    unsigned char c = 0;
    if (const FailureCode failure = fetch(file, &c); failure != kOk) return failure;
    if (c == '\n') return kOk;
    if (c != '\r') keepLineByte(state.seen, c);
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

// Runs one read operation with a scan state of its own; `seen` learns whether the
// value was quoted.
template <typename Scan>
FailureCode runRead(ValueSeen& seen, Scan scan) {
  ReaderState state(seen);
  const FailureCode failure = scan(state);
  seen.quoted = state.mode == ScanMode::quoted;
  return failure;
}

}  // namespace

FailureCode scanInteger(TextFile& file, std::int32_t* target, ValueSeen& seen) {
  return runRead(seen, [&](ReaderState& state) { return scanIntegerValue(file, state, target); });
}

FailureCode scanReal(TextFile& file, double* target, ValueSeen& seen) {
  return runRead(seen, [&](ReaderState& state) { return scanRealValue(file, state, target); });
}

FailureCode scanText(TextFile& file, char* target, int width, ValueSeen& seen) {
  return runRead(seen, [&](ReaderState& state) { return scanTextValue(file, state, target, width); });
}

FailureCode scanInteger(TextFile& file, std::int32_t* target) {
  ValueSeen seen;
  return scanInteger(file, target, seen);
}

FailureCode scanReal(TextFile& file, double* target) {
  ValueSeen seen;
  return scanReal(file, target, seen);
}

FailureCode scanText(TextFile& file, char* target, int width) {
  ValueSeen seen;
  return scanText(file, target, width, seen);
}

void reportReadFailure(const TextFile& file, const ValueSeen& seen, FailureCode failure, const ValueName& name,
                       const char* note) {
  assert(failure != kOk);
  FailureDetail detail{file.name, file.lastError};
  detail.line = seen.line;
  detail.quantity = name.quantity;
  detail.ordinal = name.ordinal;
  detail.value = seen.asWritten;
  detail.valueLength = seen.asWrittenLength;
  detail.note = note;
  reportFailure(failure, detail);
}

void readInteger(TextFile& file, std::int32_t* target, const ValueName& name) {
  ValueSeen seen;
  if (const FailureCode failure = scanInteger(file, target, seen); failure != kOk) {
    reportReadFailure(file, seen, failure, name);
  }
}

void readReal(TextFile& file, double* target, const ValueName& name) {
  ValueSeen seen;
  if (const FailureCode failure = scanReal(file, target, seen); failure != kOk) {
    reportReadFailure(file, seen, failure, name);
  }
}

void readText(TextFile& file, char* target, int width, const ValueName& name) {
  ValueSeen seen;
  if (const FailureCode failure = scanText(file, target, width, seen); failure != kOk) {
    reportReadFailure(file, seen, failure, name);
  }
}

}  // namespace zandovir
