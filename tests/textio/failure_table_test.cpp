// The one table of failures: every entry well formed, the placeholders filled from
// the report's detail, and the letter and number of a report taken from the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/failure.h"
#include "textio/failure_codes.h"

namespace zandovir {
namespace {

// Composes into a 1024-byte stack buffer while telling the composer only `capacity` bytes are
// usable, so the capacity tests can make the composer cut short inside a buffer that is really
// larger.
std::string message(FailureCode code, const FailureDetail& detail, std::size_t capacity = 1024) {
  char out[1024];
  const std::size_t length = composeFailureMessage(code, detail, out, capacity);
  // The returned length must equal the text's length up to its first NUL, so the composer has to
  // terminate what it wrote and report exactly that many bytes, even when it cuts the text.
  EXPECT_EQ(length, std::string_view(out).size());
  return std::string(out, length);
}

TEST(FailureTable, EveryEntryHasALetterFourDigitsAKindAndAPlainMessage) {
  for (const FailureEntry& entry : kFailureTable) {
    // The none entry is the table's placeholder for "no failure" and is exempt from the rules on
    // letter, number and message.
    if (entry.code == FailureCode::none) continue;
    const int index = static_cast<int>(entry.code);
    EXPECT_TRUE(entry.letter == 'F' || entry.letter == 'M') << index;
    EXPECT_GE(entry.number, 1000) << index;
    EXPECT_LE(entry.number, 9999) << index;
    // Ties the two checks together: an entry has letter 'M' exactly when its kind is math, and 'F'
    // for every other kind.
    EXPECT_EQ(entry.letter == 'M', entry.kind == StatementKind::math) << index;
    ASSERT_NE(entry.message, nullptr) << index;
    EXPECT_GT(std::string_view(entry.message).size(), 0u) << index;
    // Every placeholder is one reportFailure can fill.
    std::string_view rest = entry.message;
    // `open` and `close` are offsets into the shrinking `rest`, not into the whole message; for "a
    // {file} b {reason}" the loop finds "file", drops "a {file}", then finds "reason".
    for (std::size_t open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
      const std::size_t close = rest.find('}', open);
      // ASSERT stops the whole test at a '{' with no closing brace, because substr with npos would
      // otherwise run past the message.
      ASSERT_NE(close, std::string_view::npos) << entry.message;
      const std::string_view name = rest.substr(open + 1, close - open - 1);
      EXPECT_TRUE(name == "file" || name == "reason" || name == "bytes" || name == "line" || name == "quantity" ||
                  name == "ordinal" || name == "records" || name == "value")
          << entry.message;
      // Dropping everything through the '}' makes the next find start after this placeholder, so
      // each placeholder is checked once.
      rest.remove_prefix(close + 1);
    }
  }
}

TEST(FailureTable, NoTwoEntriesAreTheSameReport) {
  // The count comes from the array's own size and so includes the none entry, unlike a loop driven
  // by kFailureCount.
  const std::size_t count = sizeof kFailureTable / sizeof kFailureTable[0];
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      const FailureEntry& a = kFailureTable[i];
      const FailureEntry& b = kFailureTable[j];
      // Two codes may share a letter and number, provided their kind or message differs; only a
      // full match of all four fields counts as a duplicate.
      const bool same = a.letter == b.letter && a.number == b.number && a.kind == b.kind &&
                        std::string_view(a.message) == b.message;
      EXPECT_FALSE(same) << "entries " << i << " and " << j;
    }
  }
}

// The brace lists fill FailureDetail's leading members in order: the file name, the system error,
// then the byte count.
TEST(FailureTable, PlaceholdersAreFilledFromTheDetail) {
  struct Row {
    FailureCode code;
    FailureDetail detail;
    const char* expected;
  } rows[] = {
      {FailureCode::readPastEnd,       {"dados.ent"},                                    "end of file dados.ent reached during a read"},
      {FailureCode::openFailed,        {"saida.txt", platform::SysError::accessDenied},  "cannot open file saida.txt: access refused"},
      {FailureCode::closeWriteDiskFull, {"T.dat", platform::SysError::diskFull},         "cannot write file T.dat: the disk is full"},
      {FailureCode::storageExhausted,  {nullptr, platform::SysError::none, 240000000000}, "insufficient memory: 240000000000 bytes of arrays cannot be obtained"},
      {FailureCode::storageExhausted,  {nullptr, platform::SysError::none, UINT64_MAX},  "insufficient memory: 18446744073709551615 bytes of arrays cannot be obtained"},
      {FailureCode::mathDivideByZero,  {},                                               "floating-point error: divide by zero"},
      {FailureCode::openAlreadyOpen,   {},                                               "file  is already open in this run"},
  };
  // The last two rows show the edge cases: UINT64_MAX is printed as its full 20 decimal digits,
  // and an empty detail fills {file} with nothing, which leaves the double space.
  for (const Row& row : rows) EXPECT_EQ(message(row.code, row.detail), row.expected);
}

// The detail of a bad value: where it is, which value it is, and the value as written,
// cut and with the bytes that would not print escaped, so that the report stays one
// printable line.
// Joins texts (string's + trips a false -Wrestrict of GCC 12 here).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  // Parts are appended in order into one string, so join({"\"", shown, "\""}) yields the quoted
  // value.
  for (const std::string_view part : parts) out.append(part);
  return out;
}

// The detail points at the view's bytes without copying them, so the string behind `value` must
// outlive each call to message; the literals and the test's local strings do.
FailureDetail valueDetail(std::string_view value, std::uint64_t line = 6, const char* quantity = "heat source Q") {
  FailureDetail detail{"dados.ent"};
  detail.line = line;
  detail.quantity = quantity;
  detail.value = value.data();
  // The length is carried separately from the pointer, so a value with an embedded NUL, such as
  // "1\0" "2", is shown whole as 1\x002.
  detail.valueLength = value.size();
  return detail;
}

TEST(FailureTable, AValueIsShownWhereItIsAsWritten) {
  // `longValue` is one byte longer than the cut, so its report shows exactly `shown` followed by
  // "...".
  const std::string longValue(kShownValueBytes + 1, '7');
  const std::string shown(kShownValueBytes, '7');
  struct Row {
    FailureCode code;
    FailureDetail detail;
    std::string expected;
  } rows[] = {
      {FailureCode::realInvalid,         valueDetail("1.OE4"),            "\"1.OE4\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {FailureCode::realInvalid,         valueDetail(""),                 "\"\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {FailureCode::realInvalid,         valueDetail("1\t\x7F\x80\xFF"),  "\"1\\x09\\x7F\\x80\\xFF\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {FailureCode::realInvalid,         valueDetail("a\\b"),            "\"a\\x5Cb\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {FailureCode::realInvalid,         valueDetail(std::string_view("1\0" "2", 3)), "\"1\\x002\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {FailureCode::integerOutOfRange,   valueDetail(shown, 1, "number of grid points"),
       join({"\"", shown, "\" is beyond the integer range -2147483648 to 2147483647 (number of grid points, line 1 of dados.ent)"})},
      {FailureCode::integerOutOfRange,   valueDetail(longValue, 12345678901ULL, "number of grid points"),
       join({"\"", shown, "...\" is beyond the integer range -2147483648 to 2147483647 (number of grid points, line 12345678901 of dados.ent)"})},
      {FailureCode::tooFewNodes,         valueDetail("2", 3),             "the number of grid points is 2; it must be at least 3 (line 3 of dados.ent)"},
  };
  // The escaping rows show that a tab, DEL and bytes 0x80 and above print as uppercase \xHH, and a
  // backslash itself prints as \x5C so that no written backslash can be mistaken for an escape.
  for (const Row& row : rows) EXPECT_EQ(message(row.code, row.detail), row.expected);
  // Only kShownValueBytes bytes of a longer value are looked at: the reader keeps no more.
  FailureDetail beyond = valueDetail(shown);
  // The claimed length is far beyond the bytes that really exist; the expected text shows the
  // composer reading no further than kShownValueBytes and marking the cut with "...".
  beyond.valueLength = 1 << 20;
  EXPECT_EQ(message(FailureCode::realInvalid, beyond),
            join({"\"", shown, "...\" is not a real number (heat source Q, line 6 of dados.ent)"}));
}

TEST(FailureTable, MissingValuesAndShortScriptsSayWhatIsMissing) {
  FailureDetail title{"dados.ent"};
  // The ordinal, quantity and line each fill their own placeholder, so one detail serves all three
  // data-file messages.
  title.ordinal = 10;
  title.quantity = "the title";
  title.line = 10;
  FailureDetail script{"u.gnu"};
  // With `records` set to 5 the plot-script message reads "has 5 of the 6 lines".
  script.records = 5;
  EXPECT_EQ(message(FailureCode::dataFileEndsBeforeValue, title),
            "dados.ent ends before value 10 of 10 (the title); each value starts a line of its own");
  EXPECT_EQ(message(FailureCode::dataFileEndsInQuotes, title),
            "dados.ent ends inside the quoted value that starts on line 10 (the title); it needs its closing quote");
  EXPECT_EQ(message(FailureCode::dataFileCreatedEmpty, title),
            "dados.ent was missing and has been created empty; put the ten values in it, each at the start of a line");
  EXPECT_EQ(message(FailureCode::plotScriptTooShort, script),
            "u.gnu has 5 of the 6 lines it needs: its first six lines are your plot commands (examples/ has a u.gnu "
            "to start from)");
  EXPECT_EQ(message(FailureCode::plotScriptCreatedEmpty, script),
            "u.gnu was missing and has been created empty: its first six lines must be your plot commands (examples/ "
            "has a u.gnu to start from)");
}

TEST(FailureTable, AMessageIsCutToItsCapacity) {
  // The capacity includes the terminating NUL: 12 leaves room for the 11 characters "end of file",
  // 16 leaves room for 15, and 1 leaves only the NUL, giving an empty text.
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 12), "end of file");
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 16), "end of file dad");
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 1), "");
}

TEST(FailureTable, TheReportTextCarriesTheTablesLetterAndNumber) {
  const FailureEntry& entry = failureEntry(FailureCode::writeDiskFull);
  char text[256];
  // The report carries the table's letter and number; composeFailureText prefixes them, then the
  // name of the statement kind, here WRITE(), and " - " before the message.
  const FailureReport report{entry.letter, entry.number, entry.kind, "cannot write file s.dat: the disk is full"};
  composeFailureText(report, text, sizeof text);
  EXPECT_STREQ(text, "F6422: WRITE() - cannot write file s.dat: the disk is full");
}

// Each origin's codes share the statement kind and letter its reports need, and the
// sets that callers take from the origins are the codes they are meant to be.
TEST(FailureTable, EachOriginGivesItsKindAndLetter) {
  struct Row {
    FailureOrigin origin;
    char letter;
    std::initializer_list<StatementKind> kinds;
  } rows[] = {
      {FailureOrigin::valueText,   'F', {StatementKind::read}},
      {FailureOrigin::valueSyntax, 'F', {StatementKind::read}},
      {FailureOrigin::dataFile,    'F', {StatementKind::read}},
      {FailureOrigin::plotScript,  'F', {StatementKind::read}},
      {FailureOrigin::fileLayer,   'F', {StatementKind::open, StatementKind::read, StatementKind::write, StatementKind::close}},
      {FailureOrigin::storage,     'F', {StatementKind::none}},
      {FailureOrigin::trap,        'M', {StatementKind::math}},
      {FailureOrigin::power,       'M', {StatementKind::math}},
      {FailureOrigin::layout,      'F', {StatementKind::write}},
  };
  // Each listed origin must own at least one entry, and every entry of that origin must use the
  // row's letter and one of the row's kinds.
  for (const Row& row : rows) {
    int seen = 0;
    for (const FailureEntry& entry : kFailureTable) {
      if (entry.origin != row.origin) continue;
      ++seen;
      EXPECT_EQ(entry.letter, row.letter) << entry.name;
      EXPECT_NE(std::find(row.kinds.begin(), row.kinds.end(), entry.kind), row.kinds.end()) << entry.name;
    }
    EXPECT_GT(seen, 0) << "an origin without codes: " << static_cast<int>(row.origin);
  }
  // FailureCode::none maps to number 0 and origin none, so lookups of "no failure" yield no real
  // report.
  EXPECT_EQ(failureNumber(FailureCode::none), 0);
  EXPECT_EQ(failureOrigin(FailureCode::none), FailureOrigin::none);
}

TEST(FailureTable, NamesAreTheSourcesAndUnique) {
  EXPECT_STREQ(failureName(FailureCode::realInvalid), "realInvalid");
  EXPECT_STREQ(failureName(FailureCode::layoutTooLarge), "layoutTooLarge");
  for (std::size_t i = 0; i < kFailureCount; ++i) {
    // Each entry's code equals its index, so a FailureCode cast to an index selects its own entry
    // directly.
    EXPECT_EQ(static_cast<std::size_t>(kFailureTable[i].code), i) << kFailureTable[i].name;
    for (std::size_t j = i + 1; j < kFailureCount; ++j) {
      // Every pair of names is compared, so two entries with the same name fail the test whichever
      // order they appear in.
      EXPECT_STRNE(kFailureTable[i].name, kFailureTable[j].name);
    }
  }
}

// The reader's refusals (a value's text not of its kind) are what a line moved up
// produces; its syntax errors are not.
TEST(FailureTable, TheReadersSetsComeFromTheOrigins) {
  struct Row {
    FailureCode code;
    bool readerFailure;
    bool refusal;
  } rows[] = {
      {FailureCode::realInvalid,            true,  true},
      {FailureCode::integerBadCharacter,    true,  true},
      {FailureCode::repeatCountNotInteger,  true,  true},
      {FailureCode::repeatCountZero,        true,  false},
      {FailureCode::basedIntegerBadBase,    true,  false},
      {FailureCode::tooFewNodes,            false, false},
      {FailureCode::readPastEnd,            false, false},
      {FailureCode::mathDivideByZero,       false, false},
  };
  for (const Row& row : rows) {
    // Reader failures cover both refusals (origin valueText) and syntax errors such as a zero
    // repeat count; tooFewNodes carries a value but is not a reader failure.
    EXPECT_EQ(isValueReaderFailure(row.code), row.readerFailure) << failureName(row.code);
    EXPECT_EQ(failureOrigin(row.code) == FailureOrigin::valueText, row.refusal) << failureName(row.code);
  }
}

}  // namespace
}  // namespace zandovir
