/*
 * Checks the fixed-width labels a run carries: the date and time stamp read from a test clock, the
 * case label built from a 100-byte title and that date, and the text helpers beneath them. Each
 * test installs a fixed clock for its scope, builds the stamp, and compares the raw label bytes
 * with an expected text padded with blanks to the field's width. The case-label tests build the
 * stamp first and expect its date at the end of the label.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "run/run_labels.h"
#include "support/fixed_clock.h"

namespace zandovir {
namespace {

// Takes exactly width bytes, blanks and NUL bytes included, because the labels are compared as
// fixed-width fields rather than as C strings.
std::string field(const char* bytes, std::size_t width) { return std::string(bytes, width); }
std::string padded(const std::string& text, std::size_t blanks) { return text + std::string(blanks, ' '); }

struct StampRow {
  platform::ClockReading clock;
  bool available;
  const char* date;
  std::size_t dateBlanks;
  const char* time;
  std::size_t timeBlanks;
};

TEST(RunStamp, LabelsOfTheClockReadings) {
  // Dates are day/month/year and times hour:minute:second, with no leading zeros, so shorter
  // readings leave trailing blanks: "(5/3/2024)" fills 10 of the date's 12 bytes and "9:7:3" fills
  // 5 of the time's 8.
  const StampRow rows[] = {
      {{2024, 3, 5, 9, 7, 3},        true,  "(5/3/2024)",   2, "9:7:3",    3},
      {{2024, 11, 15, 14, 35, 42},   true,  "(15/11/2024)", 0, "14:35:42", 0},
      {{2025, 1, 1, 0, 0, 0},        true,  "(1/1/2025)",   2, "0:0:0",    3},
      {{2025, 6, 30, 10, 10, 5},     true,  "(30/6/2025)",  1, "10:10:5",  1},
      {{0, 0, 0, 0, 0, 0},           false, "(-2/-2/-214)", 0, "-2:-2:-2", 0},
  };
  for (const StampRow& row : rows) {
    test::FixedClockInUse clock(row.clock, row.available);
    RunLabels labels;
    buildRunStamp(labels);
    EXPECT_EQ(field(labels.dateLabel, 12), padded(row.date, row.dateBlanks));
    EXPECT_EQ(field(labels.timeLabel, 8), padded(row.time, row.timeBlanks));
  }
}

TEST(CaseLabel, TitleTrimmedThenTheDate) {
  const std::string hundred(100, 'x');
  struct Row {
    std::string title;
    platform::ClockReading clock;
    std::string label;
    std::size_t blanks;
  } rows[] = {
      {padded("Barra 1", 93),  {2024, 3, 5, 1, 1, 1},   "Barra 1 (5/3/2024)",             94},
      {hundred,                {2024, 11, 15, 1, 1, 1}, hundred + " (15/11/2024",           0},
      {hundred,                {2024, 3, 5, 1, 1, 1},   hundred + " (5/3/2024)",            1},
      {std::string(100, ' '),  {2024, 3, 5, 1, 1, 1},   " (5/3/2024)",                     101},
      {padded("a  b", 96),     {2024, 3, 5, 1, 1, 1},   "a  b (5/3/2024)",                  97},
  };
  // The title loses its trailing blanks, gets one blank and the date, and is then cut or padded
  // with blanks to 112 bytes. A full 100-byte title leaves 11 bytes, so "(15/11/2024)" loses its
  // closing parenthesis. An all-blank title leaves " (5/3/2024)" followed by 101 blanks.
  for (const Row& row : rows) {
    test::FixedClockInUse clock(row.clock, true);
    RunLabels labels;
    buildRunStamp(labels);
    char title[100];
    std::memcpy(title, row.title.data(), 100);
    buildCaseLabel(labels, title);
    EXPECT_EQ(field(labels.caseLabel, 112), padded(row.label, row.blanks));
  }
}

TEST(CaseLabel, TrailingNulCharactersAreSignificant) {
  test::FixedClockInUse clock({2024, 3, 5, 1, 1, 1}, true);
  RunLabels labels;
  buildRunStamp(labels);
  char title[100] = {};  // 100 zero bytes: the title of a file whose title was null
  buildCaseLabel(labels, title);
  // Only blanks are trimmed, so all 100 NULs stay; they and " (5/3/2024)" make 111 bytes, padded
  // with one blank.
  EXPECT_EQ(field(labels.caseLabel, 112), std::string(100, '\0') + " (5/3/2024)" + " ");
}

TEST(TextOperations, IntegerTextTrimAndAssign) {
  char out[12];
  struct {
    std::int32_t value;
    const char* text;
  } rows[] = {{0, "0"}, {7, "7"}, {-5, "-5"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  // integerText returns the count of bytes it wrote; the 12-byte buffer has room for the 11 bytes
  // of the most negative value.
  for (const auto& row : rows) EXPECT_EQ(std::string(out, integerText(row.value, out)), row.text);

  EXPECT_EQ(trimmedLength("ab  ", 4), 2u);
  EXPECT_EQ(trimmedLength("    ", 4), 0u);
  EXPECT_EQ(trimmedLength("ab\t ", 4), 3u) << "only the blank counts as trailing space";
  EXPECT_EQ(trimmedLength("ab\0 ", 4), 3u);

  char f[5];
  // assignField cuts text that is longer than the width and pads shorter text with blanks.
  assignField(f, 5, "abcdefg", 7);
  EXPECT_EQ(field(f, 5), "abcde");
  assignField(f, 5, "ab", 2);
  EXPECT_EQ(field(f, 5), "ab   ");
}

}  // namespace
}  // namespace zandovir
