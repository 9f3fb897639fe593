// The record writer's layout rules: moves, tabs, text and number fields, groups,
// repetition and reversion, and the malformed layouts it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/write_operation.h"
#include "textio/record_writer.h"

namespace zandovir {
namespace {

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
  ASSERT_EQ(compileLayout("(1000000(1X,A1))", 16, &compiled), 0);
  std::vector<char> out(1000000);
  EXPECT_EQ(formatWithLayout(compiled, items, out.data(), out.size()), 800002);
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
      {"'a'",            {},               "FAIL 6981"},
      {"('a'",           {},               "FAIL 6982"},
      {"(('a')",         {},               "FAIL 6982"},
      {"(T0,'a')",       {},               "FAIL 6983"},
      {"('abc)",         {},               "FAIL 6985"},
      {"(Q5)",           {},               "FAIL 6986"},
      {"('a' 'b')",      {},               "FAIL 6986"},
      {"(E24)",          {},               "FAIL 6986"},
      {"(E24.15)",       {text("ab")},     "FAIL 6987"},
      {"('a')",          {text("ab")},     "FAIL 6988"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
  EXPECT_EQ(run(deep, {}), "FAIL 6984");
  EXPECT_EQ(run(sixteen, {}), "a\r\n");
}

TEST(LayoutRules, ItemsLeftOverWithNoDataStepAfterTheReversionPointAreRefused) {
  const Row rows[] = {
      // The only field stands before the last group, where reversion restarts.
      {"(E12.4,2(X))",      {real(1.5), real(2.5)},    "FAIL 6988"},
      {"(A1,'-',(X))",      {text("a"), text("b")},    "FAIL 6988"},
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
      {"(999999(999999(999999(X))))",  {},  "FAIL 6989"},
      {"(999999(999999(1P)),'a')",     {},  "FAIL 6989"},
      {nested.c_str(),                 {},  "FAIL 6989"},
      // A large repetition that does end is still written.
      {"(1000('ab'))",                 {},  thousand + "\r\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.layout, row.items), row.expected) << row.layout;
}

}  // namespace
}  // namespace zandovir
