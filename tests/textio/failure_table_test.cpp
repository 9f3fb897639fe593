// The one table of failures: every entry well formed, the placeholders filled from
// the report's detail, and the numbers the callers see taken from the table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "textio/failure.h"
#include "textio/failure_codes.h"
#include "textio/record_writer.h"

namespace zandovir {
namespace {

std::string message(FailureCode code, const FailureDetail& detail, std::size_t capacity = 1024) {
  char out[1024];
  const std::size_t length = composeFailureMessage(code, detail, out, capacity);
  EXPECT_EQ(length, std::string_view(out).size());
  return std::string(out, length);
}

TEST(FailureTable, EveryEntryHasALetterFourDigitsAKindAndAPlainMessage) {
  for (const FailureEntry& entry : kFailureTable) {
    if (entry.code == FailureCode::none) continue;
    const int index = static_cast<int>(entry.code);
    EXPECT_TRUE(entry.letter == 'F' || entry.letter == 'M') << index;
    EXPECT_GE(entry.number, 1000) << index;
    EXPECT_LE(entry.number, 9999) << index;
    EXPECT_EQ(entry.letter == 'M', entry.kind == StatementKind::math) << index;
    ASSERT_NE(entry.message, nullptr) << index;
    EXPECT_GT(std::string_view(entry.message).size(), 0u) << index;
    // Every placeholder is one reportFailure can fill.
    std::string_view rest = entry.message;
    for (std::size_t open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
      const std::size_t close = rest.find('}', open);
      ASSERT_NE(close, std::string_view::npos) << entry.message;
      const std::string_view name = rest.substr(open + 1, close - open - 1);
      EXPECT_TRUE(name == "file" || name == "reason" || name == "bytes") << entry.message;
      rest.remove_prefix(close + 1);
    }
  }
}

TEST(FailureTable, NoTwoEntriesAreTheSameReport) {
  const std::size_t count = sizeof kFailureTable / sizeof kFailureTable[0];
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      const FailureEntry& a = kFailureTable[i];
      const FailureEntry& b = kFailureTable[j];
      const bool same = a.letter == b.letter && a.number == b.number && a.kind == b.kind &&
                        std::string_view(a.message) == b.message;
      EXPECT_FALSE(same) << "entries " << i << " and " << j;
    }
  }
}

TEST(FailureTable, PlaceholdersAreFilledFromTheDetail) {
  struct Row {
    FailureCode code;
    FailureDetail detail;
    const char* expected;
  } rows[] = {
      {FailureCode::readPastEnd,       {"dados.ent"},                                    "end of file dados.ent reached during a read"},
      {FailureCode::openFailed,        {"saida.txt", platform::SysError::accessDenied},  "cannot open file saida.txt: access refused"},
      {FailureCode::closeWriteDiskFull, {"T.dat", platform::SysError::diskFull},         "cannot write file T.dat: the disk is full"},
      {FailureCode::realInvalid,       {"dados.ent"},                                    "invalid real value in file dados.ent"},
      {FailureCode::storageExhausted,  {nullptr, platform::SysError::none, 240000000000}, "insufficient memory: 240000000000 bytes of arrays cannot be obtained"},
      {FailureCode::storageExhausted,  {nullptr, platform::SysError::none, UINT64_MAX},  "insufficient memory: 18446744073709551615 bytes of arrays cannot be obtained"},
      {FailureCode::tooFewNodes,       {"ignored"},                                      "the number of grid points must be at least 3"},
      {FailureCode::mathDivideByZero,  {},                                               "floating-point error: divide by zero"},
      {FailureCode::openAlreadyOpen,   {},                                               "file  is already open in this run"},
  };
  for (const Row& row : rows) EXPECT_EQ(message(row.code, row.detail), row.expected);
}

TEST(FailureTable, AMessageIsCutToItsCapacity) {
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 12), "end of file");
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 16), "end of file dad");
  EXPECT_EQ(message(FailureCode::readPastEnd, {"dados.ent"}, 1), "");
}

TEST(FailureTable, TheReportTextCarriesTheTablesLetterAndNumber) {
  const FailureEntry& entry = failureEntry(FailureCode::writeDiskFull);
  char text[256];
  const FailureReport report{entry.letter, entry.number, entry.kind, "cannot write file s.dat: the disk is full"};
  composeFailureText(report, text, sizeof text);
  EXPECT_STREQ(text, "F6422: WRITE() - cannot write file s.dat: the disk is full");
}

TEST(FailureTable, TheRecordWritersNumbersAreTheTables) {
  const std::pair<int, FailureCode> pairs[] = {
      {kLayoutNoOpening, FailureCode::layoutNoOpening},       {kLayoutUnbalanced, FailureCode::layoutUnbalanced},
      {kLayoutTabToZero, FailureCode::layoutTabToZero},       {kLayoutTooDeep, FailureCode::layoutTooDeep},
      {kLayoutOpenLiteral, FailureCode::layoutOpenLiteral},   {kLayoutBadCharacter, FailureCode::layoutBadCharacter},
      {kLayoutItemMismatch, FailureCode::layoutItemMismatch}, {kLayoutNoDataStep, FailureCode::layoutNoDataStep},
      {kLayoutTooLarge, FailureCode::layoutTooLarge}};
  for (const auto& [number, code] : pairs) {
    EXPECT_EQ(number, failureNumber(code));
    EXPECT_EQ(failureEntry(code).kind, StatementKind::write);
  }
  EXPECT_EQ(failureNumber(FailureCode::none), 0);
}

}  // namespace
}  // namespace zandovir
