// The record writer's layout rules: moves, tabs, text and number fields, groups,
// repetition and reversion, and the malformed layouts it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/failure_capture.h"
#include "support/failure_names.h"
#include "support/memory_disk.h"
#include "support/write_operation.h"
#include "textio/failure.h"
#include "textio/record_writer.h"

namespace zandovir {
namespace {

using F = FailureCode;
using test::failed;
using test::real;
using test::run;
using test::text;

struct Row {
  const char* layout;
  std::vector<LayoutItem> items;
  std::string expected;
};

TEST(LayoutRules, MovesTabsTextFieldsAndRecords) {
  const std::string five = "abcde";
  const std::string longer(120, 'z');
  const Row rows[] = {
      // A move at the very end of a record yields nothing.
      {"('a',5X,/,'b',3X)",          {},                  "a\r\nb\r\n"},
      {"(5X,'a')",                   {},                  "     a\r\n"},
      {"(T3,'a',T6,'b')",            {},                  "  a  b\r\n"},
      {"(X,'a')",                    {},                  " a\r\n"},
      {"(A8)",                       {text("12345678")},  "12345678\r\n"},
      {"(A112)",                     {text(five)},        std::string(107, ' ') + five + "\r\n"},
      {"(A112)",                     {text(longer)},      longer.substr(0, 112) + "\r\n"},
      {"(A)",                        {text(five)},        "abcde\r\n"},
      {"(A3)",                       {text(five)},        "abc\r\n"},
      {"('it''s')",                  {},                  "it's\r\n"},
      {"(/)",                        {},                  "\r\n\r\n"},
      {"()",                         {},                  "\r\n"},
      {"  ( 'a' , 2 x , 'b' )",      {},                  "a  b\r\n"},
      {"(a2,x,a2)",                  {text("pq"), text("rs")}, "pq rs\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
}

TEST(LayoutRules, GroupsRepetitionAndReversion) {
  const Row rows[] = {
      {"(2('a',A1))",                {text("x"), text("y")},                  "axay\r\n"},
      // Reversion: back to the last group directly inside the outer parentheses.
      {"('h',2(A1))",                {text("1"), text("2"), text("3")},       "h12\r\n3\r\n"},
      // Without a group: back to the layout start.
      {"('<',A1,'>')",               {text("1"), text("2")},                  "<1>\r\n<2>\r\n"},
      // After the last item the control steps up to the next data step still run.
      {"(A1,'-',A1,'=')",            {text("a")},                             "a-\r\n"},
      {"(2(2(A1),'|'))",             {text("a"), text("b"), text("c"), text("d")}, "ab|cd|\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
}

TEST(LayoutRules, ScaleFactorBelongsToOneWriteOperation) {
  EXPECT_EQ(run("(E12.4)", {real(1.5)}), "   .1500E+01\r\n");
  EXPECT_EQ(run("(1P,E12.4)", {real(1.5)}), "  1.5000E+00\r\n");
  EXPECT_EQ(run("(1PE12.4,E12.4)", {real(1.5), real(2.5)}), "  1.5000E+00  2.5000E+00\r\n");
  EXPECT_EQ(run("(E5.1)", {real(1.5e10)}), "*****\r\n") << "a number that does not fit is asterisks";
}

TEST(LayoutRules, ManyItemsAreNotLimitedByTheStepGuard) {
  // Each item costs a few control steps; a long write operation must still go through.
  std::vector<LayoutItem> items(400000, LayoutItem::ofText("a", 1));
  CompiledLayout compiled;
  ASSERT_EQ(compileLayout("(1000000(1X,A1))", 16, &compiled), F::none);
  std::vector<char> out(1000000);
  std::size_t length = 0;
  EXPECT_EQ(formatWithLayout(compiled, items, out.data(), out.size(), &length), F::none);
  EXPECT_EQ(length, 800002u);
}

TEST(LayoutRules, MalformedLayoutsAreFailures) {
  std::string deep = "(";
  for (int i = 0; i < 17; ++i) deep += "(";
  deep += "'a'";
  for (int i = 0; i < 17; ++i) deep += ")";
  deep += ")";
  std::string sixteen = "(";
  for (int i = 0; i < 16; ++i) sixteen += "(";
  sixteen += "'a'";
  for (int i = 0; i < 16; ++i) sixteen += ")";
  sixteen += ")";
  const Row rows[] = {
      {"'a'",            {},               failed(F::layoutNoOpening)},
      {"('a'",           {},               failed(F::layoutUnbalanced)},
      {"(('a')",         {},               failed(F::layoutUnbalanced)},
      {"(T0,'a')",       {},               failed(F::layoutTabToZero)},
      {"('abc)",         {},               failed(F::layoutOpenLiteral)},
      {"(Q5)",           {},               failed(F::layoutBadCharacter)},
      {"('a' 'b')",      {},               failed(F::layoutBadCharacter)},
      {"(E24)",          {},               failed(F::layoutBadCharacter)},
      {"(E24.15)",       {text("ab")},     failed(F::layoutItemMismatch)},
      {"('a')",          {text("ab")},     failed(F::layoutNoDataStep)},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
  EXPECT_EQ(run(deep, {}), failed(F::layoutTooDeep));
  EXPECT_EQ(run(sixteen, {}), "a\r\n");
}

TEST(LayoutRules, ItemsLeftOverWithNoDataStepAfterTheReversionPointAreRefused) {
  const Row rows[] = {
      // The only field stands before the last group, where reversion restarts.
      {"(E12.4,2(X))",      {real(1.5), real(2.5)},    failed(F::layoutNoDataStep)},
      {"(A1,'-',(X))",      {text("a"), text("b")},    failed(F::layoutNoDataStep)},
      // With a field inside the last group, reversion takes the items there.
      {"(A1,'-',(A1))",     {text("a"), text("b"), text("c")},  "a-b\r\nc\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
}

TEST(LayoutRules, RepetitionsBeyondAnyRecordAreRefusedNotRunForEver) {
  std::string nested = "(";
  for (int i = 0; i < 16; ++i) nested += "9(";
  for (int i = 0; i < 16; ++i) nested += ")";
  nested += ")";
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "ab";
  const Row rows[] = {
      // Moves and scale factors alone write nothing, so no buffer ever fills.
      {"(999999(999999(999999(X))))",  {},  failed(F::layoutTooLarge)},
      {"(999999(999999(1P)),'a')",     {},  failed(F::layoutTooLarge)},
      {nested.c_str(),                 {},  failed(F::layoutTooLarge)},
      // A large repetition that does end is still written.
      {"(1000('ab'))",                 {},  thousand + "\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
}

// A write operation that fails ends the run with the report of its own failure:
// the code the compiler or the writer found is the one the report shows.
TEST(LayoutRules, AFailedWriteReportsItsFailure) {
  const test::MemoryDiskInUse disk;
  const test::ThrownFailures thrown;
  struct Case {
    const char* layout;
    std::vector<LayoutItem> items;
    FailureCode code;
    const char* box;
  } cases[] = {
      {"'a'",        {},              F::layoutNoOpening,    "F6981: WRITE() - the layout does not start with an opening parenthesis"},
      {"(T0)",       {},              F::layoutTabToZero,    "F6983: WRITE() - the layout tabs to column 0"},
      {"(E24.15)",   {text("ab")},    F::layoutItemMismatch, "F6987: WRITE() - an item does not match the kind of its layout field"},
      {"('a')",      {text("ab")},    F::layoutNoDataStep,   "F6988: WRITE() - items are left over and the layout has no field to take them"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.layout);
    static TextFile file;
    const std::optional<test::CapturedFailure> report = test::captureFailure([&] {
      openTextFile(file, "out.txt");
      writeWithLayout(file, row.layout, row.items);
    });
    closeAllTextFilesAtExit();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->code, row.code);
    char box[512];
    const FailureReport composed{report->letter, report->number, report->kind, report->message.c_str()};
    composeFailureText(composed, box, sizeof box);
    EXPECT_STREQ(box, row.box);
  }
}

}  // namespace
}  // namespace zandovir
