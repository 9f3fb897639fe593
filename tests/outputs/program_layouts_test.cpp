// The program's own layouts: the report's header, headings, rows and forces, and
// the plot title record, each written byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "outputs/outputs.h"
#include "outputs/program_layouts.h"
#include "support/test_seed.h"
#include "support/write_operation.h"
#include "textio/record_writer.h"

namespace zandovir {
namespace {

using test::real;
using test::run;
using test::text;

// The label is 112 bytes (18 visible plus 94 blanks) and the time 8, so the set is 2 + 18 + 112 +
// 2 + 12 + 8 + 2 = 156 bytes: a leading CR LF, "     Caso e Dia = " of 18, the label, CR LF, "
// Hora = " of 12, the time and a closing CR LF.
TEST(ProgramLayouts, HeaderRecords) {
  const std::string caseLabel = std::string("Barra 1 (5/3/2024)") + std::string(94, ' ');
  const std::string timeLabel = "9:7:3   ";
  const std::string out = run(kHeaderLayout, {text(caseLabel), text(timeLabel)});
  EXPECT_EQ(out, "\r\n     Caso e Dia = " + caseLabel + "\r\n     Hora = " + timeLabel + "\r\n");
  EXPECT_EQ(out.size(), 156u);
}

TEST(ProgramLayouts, HeadingsAreFourRecordsWithColumnNamesAt28And52) {
  // Each row holds the field, its title with each non-ASCII letter as one \x byte, the column
  // letter and the set's total size; the literals are split after a \x escape because a following
  // E would otherwise be read as one more hex digit.
  struct Row {
    Field field;
    const char* title;
    char letter;
    std::size_t bytes;
  } rows[] = {
      {Field::temperature, "TEMPERATURAS (T)", 'T', 95},
      {Field::displacement, "DESLOCAMENTOS (u)", 'u', 96},
      {Field::strain, "DEFORMA\xC7\xD5" "ES (e)", 'e', 94},
      {Field::stress, "TENS\xD5" "ES (s)", 's', 90},
  };
  for (const Row& row : rows) {
    // The columns line is 4 + 23 + 1 + 10 + 13 + 1 + 9 = 61 bytes, which puts the two letters at
    // columns 28 and 52, counting from 1.
    const std::string columns = std::string("   X") + std::string(23, ' ') + row.letter + " anal\xEDtico" +
                                std::string(13, ' ') + row.letter + " num\xE9rico";
    ASSERT_EQ(columns.size(), 61u);
    // For the temperature heading that is 2 + 10 + 16 + 2 + 61 + 4 = 95 bytes: the title indented
    // ten blanks, and the set closed by an empty record.
    const std::string expected = "\r\n          " + std::string(row.title) + "\r\n" + columns + "\r\n\r\n";
    const std::string out = run(headingLayout(row.field), {});
    EXPECT_EQ(out, expected) << row.title;
    EXPECT_EQ(out.size(), row.bytes) << row.title;
  }
}

TEST(ProgramLayouts, TheTemperatureHeadingIgnoresTheLayoutStoredAfterIt) {
  // The row layout's text is appended and no items are given, yet the output must not change, so
  // formatting stops at the end of the heading's own layout.
  const std::string joined = std::string(headingLayout(Field::temperature)) + kRowLayout;
  EXPECT_EQ(run(joined, {}), run(headingLayout(Field::temperature), {}));
}

TEST(ProgramLayouts, RowIsThreeFieldsOf24Columns) {
  const std::string out = run(kRowLayout, {real(0.0), real(1.0), real(-2.5e-7)});
  // Each field is 24 bytes: three blanks, then a 21-character mantissa and exponent, with a minus
  // sign taking one blank as in the third field; 3 × 24 + CR LF = 74 bytes.
  EXPECT_EQ(out, "   0.000000000000000E+00   1.000000000000000E+00  -2.500000000000000E-07\r\n");
}

TEST(ProgramLayouts, CompiledRowEqualsTheInterpretedRowLayout) {
  // The seed comes through testSeed with 0x10a7 passed in, and seedNote's text is attached to
  // every failure so that a failing draw can be repeated.
  const std::uint64_t seed = test::testSeed(0x10a7u);
  SCOPED_TRACE(test::seedNote(seed));
  std::mt19937_64 random(seed);
  CompiledLayout compiled;
  // The layout is compiled once, and that one compiled form formats all 20000 rows.
  ASSERT_EQ(compileLayout(kRowLayout, std::strlen(kRowLayout), &compiled), FailureCode::none);
  for (int i = 0; i < 20000; ++i) {
    double v[3];
    for (double& value : v) {
      // Each double takes a raw 64-bit pattern, so NaNs, infinities, subnormals and both zeros can
      // occur as well as ordinary numbers.
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    }
    const LayoutItem items[] = {real(v[0]), real(v[1]), real(v[2])};
    char interpreted[256];
    // formatThreeFieldRow writes exactly 74 bytes with no terminator, so the buffer is sized to
    // the row and read back through an explicit length.
    char direct[74];
    std::size_t length = 0;
    // The interpreted path reports its own length, which must match those 74 bytes.
    ASSERT_EQ(formatWithLayout(compiled, items, interpreted, sizeof interpreted, &length), FailureCode::none);
    ASSERT_EQ(formatThreeFieldRow(v[0], v[1], v[2], direct), 74u);
    // On a mismatch the values are printed in hexfloat, which shows their exact bits.
    ASSERT_EQ(std::string(interpreted, length), std::string(direct, 74))
        << std::hexfloat << "values " << v[0] << " " << v[1] << " " << v[2];
  }
}

TEST(ProgramLayouts, PlotTitleRecordHasNoClosingApostrophe) {
  const std::string label = std::string("Barra 1 (5/3/2024)") + std::string(94, ' ');
  // The viewer command is stored right after the title layout and must not reach the output; the
  // title record ends with no closing apostrophe, and a fixed replot record follows it.
  const std::string layoutAndCommand = std::string(kPlotTitleLayout) + "wgnuplot T.gnu";
  const std::string out = run(layoutAndCommand, {text(label)});
  EXPECT_EQ(out, "set title '" + label + "\r\nreplot\r\n");
  // "set title '" is 11 bytes, so with the 112-byte label the first CR LF sits at offset 11 + 112
  // = 123.
  EXPECT_EQ(out.find("\r\n"), 123u);
}

// The title record through plotTitleText, as refreshPlotScript writes it: the label
// whole, each apostrophe doubled, nothing cut, the record one byte longer for each.
TEST(ProgramLayouts, PlotTitleRecordDoublesEachApostropheAndCutsNothing) {
  // Every label pads to exactly 112 bytes; for example "d'agua (5/3/2024)" is 17 bytes, plus 94
  // blanks and one more.
  const std::string pad94(94, ' ');
  // Apostrophes at the first and last byte test doubling at both ends of the buffer.
  std::string full(112, 'a');
  full[0] = '\'';
  full[111] = '\'';
  struct Row {
    const char* name;
    std::string label;
    std::string title;  // what follows "set title '"
  } const rows[] = {
      {"none",         "Barra 1 (5/3/2024)" + pad94,      "Barra 1 (5/3/2024)" + pad94},
      {"one",          "d'agua (5/3/2024)" + pad94 + " ", "d''agua (5/3/2024)" + pad94 + " "},
      {"system",       "x' ; system 'touch p' ; '" + std::string(87, ' '),
                       "x'' ; system ''touch p'' ; ''" + std::string(87, ' ')},
      {"leading",      "'A'" + std::string(109, ' '),     "''A''" + std::string(109, ' ')},
      {"lastByte",     full,                              "''" + std::string(110, 'a') + "''"},
      {"allApostrophes", std::string(112, '\''),          std::string(224, '\'')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // plotTitleText reads a fixed 112-byte array with no terminator, so each label is checked for
    // that size and copied in whole.
    ASSERT_EQ(row.label.size(), 112u);
    char label[112];
    std::memcpy(label, row.label.data(), sizeof label);
    // The doubled text can be twice the label; for the all-apostrophe row plotTitleText returns
    // 224.
    char title[kPlotTitleCapacity];
    const std::size_t length = plotTitleText(label, title);
    const std::string doubled(title, length);
    ASSERT_EQ(doubled, row.title);
    const std::string out = run(std::string(kPlotTitleLayout) + "wgnuplot T.gnu", {text(doubled)});
    EXPECT_EQ(out, "set title '" + row.title + "\r\nreplot\r\n");
    // Each doubled apostrophe pushes the first CR LF one byte further on: the "system" row has
    // four, which puts it at 127, and the all-apostrophe row puts it at 123 + 112 = 235.
    EXPECT_EQ(out.find("\r\n"), 123u + (row.title.size() - 112u));
  }
}

TEST(ProgramLayouts, ForceBlock) {
  // Four values, for the left then the right boundary, each given as analytic then numeric.
  const std::string out = run(kForceLayout, {real(5600.0), real(-5760.0), real(5600.0), real(0.0)});
  const std::string expected = std::string("\r\n     FOR\xC7" "AS NOS CONTORNOS\r\n") +
                               "   5.600000000000000E+03 = esquerdo (anal\xEDtico)\r\n" +
                               "  -5.760000000000000E+03 = esquerdo (num\xE9rico)\r\n" +
                               "   5.600000000000000E+03 = direito (anal\xEDtico)\r\n" +
                               "   0.000000000000000E+00 = direito (num\xE9rico)\r\n";
  EXPECT_EQ(out, expected);
  // The heading set is 29 bytes and the value records are 49, 48, 48 and 47, which makes 221; the
  // -5.76E+03 field stays 24 wide because its minus replaces a leading blank.
  EXPECT_EQ(out.size(), 221u) << "the minus sign takes one of the blanks";
}

}  // namespace
}  // namespace zandovir

namespace zandovir {
namespace {

// What the build compiled is what the run-time compiler makes of the same text.
TEST(ProgramLayouts, TheLayoutsCompiledAtBuildAreTheRunTimeCompilersOwn) {
  // Each row pairs a layout's text with the table compiled for it at build time; the reference
  // member binds to that table.
  struct Row {
    const char* layout;
    const CompiledLayout& built;
  } rows[] = {
      {kHeaderLayout,                    kHeaderCompiled},
      {kRowLayout,                       kRowCompiled},
      {kPlotTitleLayout,                 kPlotTitleCompiled},
      {kForceLayout,                     kForceCompiled},
      {headingLayout(Field::temperature), compiledHeading(Field::temperature)},
      {headingLayout(Field::displacement), compiledHeading(Field::displacement)},
      {headingLayout(Field::strain),      compiledHeading(Field::strain)},
      {headingLayout(Field::stress),      compiledHeading(Field::stress)},
  };
  for (const Row& row : rows) {
    CompiledLayout atRunTime;
    // Compiling the same text at run time must succeed before any comparison is made.
    ASSERT_EQ(compileLayout(row.layout, std::strlen(row.layout), &atRunTime), FailureCode::none) << row.layout;
    // Step counts are asserted first, so the loop below indexes only steps that both tables have.
    ASSERT_EQ(atRunTime.stepCount, row.built.stepCount) << row.layout;
    EXPECT_EQ(atRunTime.reversionStep, row.built.reversionStep) << row.layout;
    EXPECT_EQ(atRunTime.hasDataStep, row.built.hasDataStep) << row.layout;
    for (int i = 0; i < atRunTime.stepCount; ++i) {
      EXPECT_EQ(atRunTime.steps[i].kind, row.built.steps[i].kind) << row.layout << " step " << i;
      EXPECT_EQ(atRunTime.steps[i].a, row.built.steps[i].a) << row.layout << " step " << i;
      EXPECT_EQ(atRunTime.steps[i].b, row.built.steps[i].b) << row.layout << " step " << i;
    }
    // The literal pools are compared as byte strings of their stated lengths, so a difference in
    // any byte counts.
    EXPECT_EQ(std::string(atRunTime.literals, atRunTime.literalBytes),
              std::string(row.built.literals, row.built.literalBytes)) << row.layout;
  }
}

}  // namespace
}  // namespace zandovir
