/*
 * Builds and shows the warnings about a case just read. tellAboutCase walks the ten values through
 * commaWarning, then the unread-line and failed-after-title notes kept in DataOrigins, then
 * meaninglessValueWarning for four values, passing each non-empty text to warn. warn adds to a
 * process-wide count that warningsGiven reports, while inform shows a notice without counting it.
 * Texts are built in fixed buffers through BoundedText and snprintf, so a long line is cut to the
 * buffer.
 */
#include "run/case_warnings.h"

#include <cstdio>
#include <string_view>

#include "platform/platform.h"
#include "solver/solve_case.h"
#include "textio/bounded_text.h"
#include "textio/shown_text.h"

namespace zandovir {
namespace {

// Never reset, so warningsGiven counts every warning since the process began.
int gWarnings = 0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number the user meant, where it can be told: the plain digits taken (0 for
// none), a point, and what followed the comma up to the next separator ("2" and
// "5E-3" give 2.5E-3). Empty when the value taken is more than a signed whole number.
std::size_t meantNumber(const ValueOrigin& origin, char* out, std::size_t capacity) {
  // Only a signed whole number can be completed: "1.2" taken from "1.2,5" returns 0, and the
  // caller then suggests a decimal point instead.
  const std::string_view taken(origin.written, origin.writtenLength);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!isDigit(taken[i]) && !(i == 0 && (taken[i] == '-' || taken[i] == '+'))) return 0;
  }
  BoundedText meant(out, capacity);
  // A comma at the very start leaves taken empty: ",5" gives "0.5".
  meant.add(taken.empty() ? std::string_view("0") : taken);
  meant.add(".");
  // Starts one past the comma at index taken.size(): for written "2" and line "2,5E-3 k" the loop
  // copies "5E-3" and stops at the blank, giving "2.5E-3".
  for (std::size_t i = taken.size() + 1; i < origin.lineTextLength; ++i) {
    const char c = origin.lineText[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\r') break;
    appendShownBytes(meant, std::string_view(&c, 1));
  }
  return meant.length;
}

}  // namespace

void warn(const char* text) {
  ++gWarnings;
  platform::showNotice(text);
}

void inform(const char* text) { platform::showNotice(text); }

int warningsGiven() { return gWarnings; }

std::size_t commaWarning(DataValue value, const DataOrigins& origins, char* out, std::size_t capacity) {
  const ValueOrigin& origin = origins.of(value);
  // The origin keeps the line only where a comma ended the value.
  const std::size_t comma = origin.writtenLength;
  // No warning for the title, or unless the kept line has a digit right after the comma: "0,5"
  // warns, while in "3, 4" the comma is a separator.
  if (value == DataValue::title || capacity == 0 || origin.lineTextLength <= comma + 1 ||
      origin.lineText[comma] != ',' || !isDigit(origin.lineText[comma + 1])) {
    return 0;
  }
  BoundedText text(out, capacity);
  text.add("warning: line ");
  text.add(origin.line);
  text.add(" of ");
  text.add(origins.fileName);
  text.add(" reads \"");
  appendShownBytes(text, std::string_view(origin.lineText, origin.lineTextLength));
  text.add("\": the ");
  text.add(dataValueName(value));
  // A comma before any character leaves the value empty: it keeps its 0.
  if (origin.writtenLength == 0) {
    text.add(" is left empty, so it is 0");
  } else {
    text.add(" is taken as ");
    appendShownBytes(text, std::string_view(origin.written, origin.writtenLength));
  }
  // The node count gets no suggested number, since a decimal would not fit it either.
  if (value == DataValue::nodeCount) {
    text.add("; a comma ends a value, and the number of grid points is a whole number");
    return text.length;
  }
  char meant[64];
  if (meantNumber(origin, meant, sizeof meant) > 0) {
    text.add("; a comma ends a value, so write ");
    text.add(meant);
  } else {
    text.add("; a comma ends a value, so write a decimal point instead");
  }
  return text.length;
}

void tellAboutCase(const ProblemData& data, const DataOrigins& origins) {
  char text[640];
  for (std::size_t i = 0; i < kDataValueCount; ++i) {
    if (commaWarning(static_cast<DataValue>(i), origins, text, sizeof text) > 0) warn(text);
  }
  if (origins.firstLineNotRead != 0) {
    std::snprintf(text, sizeof text,
                  "%s: line %llu was not read: the ten values end with the title on line %llu, so a line was "
                  "probably added above it",
                  origins.fileName, static_cast<unsigned long long>(origins.firstLineNotRead),
                  static_cast<unsigned long long>(origins.of(DataValue::title).line));
    warn(text);
  }
  if (origins.failedAfterTitle != nullptr) {
    std::snprintf(text, sizeof text,
                  "warning: %s could not be read after the title (line %llu): %s; the ten values were read, but "
                  "whether lines were added to the file is not known",
                  origins.fileName, static_cast<unsigned long long>(origins.of(DataValue::title).line),
                  origins.failedAfterTitle);
    warn(text);
  }
  // Only these four values are checked for values no bar can have.
  for (const DataValue value : {DataValue::length, DataValue::conductivity, DataValue::youngsModulus,
                                DataValue::sectionArea}) {
    if (meaninglessValueWarning(value, data, origins, text, sizeof text) > 0) warn(text);
  }
}

}  // namespace zandovir
