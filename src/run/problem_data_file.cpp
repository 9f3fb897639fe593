// The problem data file: its ten values read with the free-form reader, where each
// stood, and the failures that name a value of it.
#include "run/problem_data_file.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "textio/failure.h"
#include "textio/text_file.h"
#include "textio/value_reader.h"

namespace zandovir {

// A value's origin keeps what the reader saw of it.
static_assert(sizeof ValueOrigin{}.lineText == kKeptLineBytes, "an origin keeps the line the reader keeps");
static_assert(sizeof ValueOrigin{}.written <= kShownValueBytes, "an origin keeps no more of a value than the reader");

namespace {

// Counts the lines holding more than blanks from the file's position on, up to
// `limit` of them; the count, and in *first the first one's number (0 for none).
// `atLineStart`: the position begins a line (else the rest of a line comes first,
// and does not count). A read that fails ends the count, with *failed set.
int linesWithText(TextFile& file, bool atLineStart, int limit, std::uint64_t* first, bool* failed = nullptr) {
  int lines = 0;
  *first = 0;
  bool blank = atLineStart;
  while (lines < limit) {
    unsigned char c = 0;
    const IoStatus status = tryNextByte(file, &c);
    if (status == IoStatus::error && failed != nullptr) *failed = true;
    if (status != IoStatus::ok) break;
    if (c == '\n') {
      blank = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && blank) {
      if (lines++ == 0) *first = file.recordsTaken + 1;
      blank = false;
    }
  }
  return lines;
}

// A value that cannot be read where fewer lines are left than values (the title
// included): most often a line above is missing, and the next value, the title
// above all, has moved up into its place.
const char* missingLineNote(TextFile& file, FailureCode failure, const ValueSeen& seen, DataValue value) {
  const bool refused = failureOrigin(failure) == FailureOrigin::valueText;
  if (!refused || value == DataValue::title) return nullptr;
  // The failed value's own line, and the lines after it, against the values left.
  const int valuesLeft = static_cast<int>(kDataValueCount) - static_cast<int>(value);
  std::uint64_t next = 0;
  if (1 + linesWithText(file, seen.endedAtRecordEnd, valuesLeft - 1, &next) >= valuesLeft) return nullptr;
  return "the file has fewer lines left than values to read, so a line is probably missing above";
}

// A first value that cannot be read because the file begins with a byte-order mark
// (UTF-8, or the UTF-16 one of a file saved as "Unicode"): the editor's encoding.
const char* byteOrderMarkNote(const ValueSeen& seen, DataValue value) {
  if (value != DataValue::nodeCount || seen.line != 1 || seen.asWrittenLength < 2) return nullptr;
  const auto byte = [&seen](std::size_t i) { return static_cast<unsigned char>(seen.asWritten[i]); };
  const bool utf8 = seen.asWrittenLength >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
  const bool utf16 = (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF);
  if (!utf8 && !utf16) return nullptr;
  return "the file begins with a byte-order mark, which its editor wrote: save it as plain text (ANSI), without a "
         "byte-order mark";
}

// Where the value just read stood: its line, its text and, for a value a comma
// ended, the whole line (trailing blanks aside).
void keepOrigin(const ValueSeen& seen, ValueOrigin& origin) {
  origin.line = seen.line;
  const std::size_t written = seen.asWrittenLength < sizeof origin.written ? seen.asWrittenLength : sizeof origin.written;
  std::memcpy(origin.written, seen.asWritten, written);
  origin.writtenLength = static_cast<std::uint8_t>(written);
  std::size_t lineLength = seen.lineTextLength;
  while (lineLength > 0 && (seen.lineText[lineLength - 1] == ' ' || seen.lineText[lineLength - 1] == '\t')) --lineLength;
  // Only a value ended by a comma has its line shown: most often a decimal comma,
  // which makes "0,5" read as 0. A remark after a blank is the user's own.
  const bool more = written < lineLength && seen.lineText[written] == ',' &&
                    std::memcmp(seen.lineText, seen.asWritten, written) == 0;
  origin.lineTextLength = more ? static_cast<std::uint8_t>(lineLength) : 0;
  if (more) std::memcpy(origin.lineText, seen.lineText, lineLength);
}

// The end of the data during the read of a value: the report says which value is
// missing and why.
FailureCode endOfDataFailure(const TextFile& file, const ValueSeen& seen) {
  if (file.created) return FailureCode::dataFileCreatedEmpty;
  if (seen.quoted) return FailureCode::dataFileEndsInQuotes;
  return FailureCode::dataFileEndsBeforeValue;
}

// Reads value `value` of the data file with `scan`, or ends the run with its report.
template <typename Scan>
void readDataValue(TextFile& file, DataValue value, DataOrigins& origins, Scan scan) {
  const int ordinal = static_cast<int>(value) + 1;
  ValueSeen seen;
  seen.keepLine = true;
  const FailureCode failure = scan(seen);
  if (failure != FailureCode::none) {
    const char* note = byteOrderMarkNote(seen, value);
    if (note == nullptr) note = missingLineNote(file, failure, seen, value);
    const FailureCode reported = failure == FailureCode::readPastEnd ? endOfDataFailure(file, seen) : failure;
    reportReadFailure(file, seen, reported, ValueName{ordinal, dataValueName(value)}, note);
  }
  keepOrigin(seen, origins.of(value));
}

}  // namespace

ProblemData readProblemData(TextFile& file, DataOrigins& origins) {
  using D = DataValue;
  ProblemData data;
  origins = DataOrigins{};
  openTextFile(file, origins.fileName);
  const auto integer = [&](std::int32_t* target) {
    return [&file, target](ValueSeen& seen) { return scanInteger(file, target, seen); };
  };
  const auto real = [&](double* target) {
    return [&file, target](ValueSeen& seen) { return scanReal(file, target, seen); };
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
  readDataValue(file, D::title, origins, [&file, &data](ValueSeen& seen) {
    return scanText(file, data.title, static_cast<int>(sizeof data.title), seen);
  });
  // The first line after the title's that holds more than blanks was not read; a
  // read that fails there leaves that unknown, and is told.
  bool failed = false;
  linesWithText(file, true, 1, &origins.firstLineNotRead, &failed);
  if (failed) origins.failedAfterTitle = platform::describe(file.lastError);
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