/*
 * Fills the run's date and time labels from one reading of the local clock, and builds the case
 * label from the title and that date label. Each clock value goes through a fixed-width field
 * before it is joined, so it is never zero-padded and is cut to that width. For example, 12:05:07
 * gives "12:5:7   ". buildCaseLabel reads dateLabel, so buildRunStamp must run first.
 */
#include "run/run_labels.h"

#include <cstring>

#include "platform/platform.h"

namespace zandovir {

namespace {

// A clock value's text stored in its field: through the 50-character scratch field,
// so the field holds the digits followed by blanks, cut to the field's width.
void storeValue(std::int32_t value, char* field, std::size_t width) {
  // The number goes through the 50-wide scratch first, so the cut to `width` applies to a
  // blank-padded field. An unavailable year, -2147483647, is stored as "-214".
  char scratch[50];
  char digits[12];
  const std::size_t length = integerText(value, digits);
  assignField(scratch, sizeof scratch, digits, length);
  assignField(field, width, scratch, trimmedLength(scratch, sizeof scratch));
}

// Joins pieces into a 160-byte buffer with no bound check; the date and time pieces add up to at
// most 12 bytes.
struct Builder {
  char text[160];
  std::size_t length = 0;
  void add(const char* bytes, std::size_t count) {
    std::memcpy(text + length, bytes, count);
    length += count;
  }
};

}  // namespace

void buildRunStamp(RunLabels& labels) {
  platform::ClockReading clock{};
  if (!platform::clockOps().readLocal(&clock)) {
    constexpr std::int32_t kUnavailable = -2147483647;
    clock = platform::ClockReading{kUnavailable, kUnavailable, kUnavailable,
                                   kUnavailable, kUnavailable, kUnavailable};
  }
  // These widths decide the cuts: a day of 5 becomes "5 " and trims to "5", while a three-digit
  // day would lose its last digit.
  char day[2], month[2], year[4], hour[2], minute[2], second[4];
  storeValue(clock.day, day, sizeof day);
  storeValue(clock.month, month, sizeof month);
  storeValue(clock.year, year, sizeof year);
  Builder date;
  date.add("(", 1);
  date.add(day, trimmedLength(day, sizeof day));
  date.add("/", 1);
  date.add(month, trimmedLength(month, sizeof month));
  date.add("/", 1);
  date.add(year, sizeof year);  // the whole field, blanks included
  date.add(")", 1);
  assignField(labels.dateLabel, sizeof labels.dateLabel, date.text, date.length);

  storeValue(clock.hour, hour, sizeof hour);
  storeValue(clock.minute, minute, sizeof minute);
  storeValue(clock.second, second, sizeof second);
  Builder time;
  time.add(hour, trimmedLength(hour, sizeof hour));
  time.add(":", 1);
  time.add(minute, trimmedLength(minute, sizeof minute));
  time.add(":", 1);
  // The seconds keep their 4-wide field whole, so a second of 7 ends the label as "7   ".
  time.add(second, sizeof second);
  assignField(labels.timeLabel, sizeof labels.timeLabel, time.text, time.length);
}

void buildCaseLabel(RunLabels& labels, const char (&title)[100]) {
  Builder label;
  label.add(title, trimmedLength(title, sizeof title));
  label.add(" ", 1);
  label.add(labels.dateLabel, trimmedLength(labels.dateLabel, sizeof labels.dateLabel));
  assignField(labels.caseLabel, sizeof labels.caseLabel, label.text, label.length);
}

}  // namespace zandovir
