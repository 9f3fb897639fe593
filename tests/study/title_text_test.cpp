// The case title as the study shows it: on the terminal, and as a gnuplot string in
// its own script.
#include <gtest/gtest.h>

#include <string>

#include "study/title_text.h"
#include "textio/shown_text.h"

namespace zandovir::study {
namespace {

// Only trailing blanks are trimmed, and a buffer of nothing but zero bytes counts as empty;
// trailing zero bytes after any other byte stay in the length.
TEST(TitleLength, TrailingBlanksAndAnUnfilledFieldAreNotTheTitle) {
  char title[100];
  // Fills all 100 bytes with blanks and no terminator, so the length can come only from trimming
  // the blanks.
  std::string(100, ' ').copy(title, 100);
  EXPECT_EQ(titleLength(title, sizeof title), 0u);
  // Overwrites just the first five bytes, leaving 95 trailing blanks to be trimmed down to 5.
  std::string("Barra").copy(title, 5);
  EXPECT_EQ(titleLength(title, sizeof title), 5u);
  const char unfilled[100] = {};
  EXPECT_EQ(titleLength(unfilled, sizeof unfilled), 0u) << "the reader's empty value, not 100 controls";
  char zeroInside[100] = {};
  zeroInside[3] = 'x';
  // Once the 'x' makes the buffer not all zeros, none of its 99 zero bytes is trimmed, so the
  // length stays the full 100.
  EXPECT_EQ(titleLength(zeroInside, sizeof zeroInside), 100u) << "zero bytes inside a title are shown";
}

struct ShownCase {
  const char* name;
  std::string title;
  bool utf8;
  std::string shown;
};

// Control bytes become uppercase \xHH escapes; in UTF-8 mode, high bytes that code page 1252
// defines are written as UTF-8 letters, while 0x81 and 0x9D stay escaped.
TEST(ShownTitle, ControlsAreEscapedAndLettersFollowTheTerminal) {
  const ShownCase cases[] = {
      // name                      title                          utf8   shown
      {"plain",                    "Barra 1",                     false, "Barra 1"},
      {"OSC 52 clipboard",         "a\x1b]52;c;eA==\x07z",        false, "a\\x1B]52;c;eA==\\x07z"},
      {"clear screen, UTF-8",      "\x1b[2J",                     true,  "\\x1B[2J"},
      {"tab, CR, DEL, NUL",        std::string("\t\r\x7f\0", 4),  false, "\\x09\\x0D\\x7F\\x00"},
      {"C1 CSI in the C locale",   "\x9b" "2J \x85",              false, "\\x9B2J \\x85"},
      {"C1 bytes are letters",     "\x9b \x85 \x80",              true,  "\xe2\x80\xba \xe2\x80\xa6 \xe2\x82\xac"},
      {"undefined in 1252",        "\x81\x9d",                    true,  "\\x81\\x9D"},
      {"Latin-1 raw in C",         "a\xe7\xe3o",                  false, "a\xe7\xe3o"},
      {"Latin-1 in UTF-8",         "a\xe7\xe3o",                  true,  "a\xc3\xa7\xc3\xa3o"},
      {"quotes and backslash",     "d'agua \"x\" \\x41 `id`",     false, "d'agua \"x\" \\x41 `id`"},
  };
  for (const ShownCase& c : cases) {
    char out[64];
    // The 64-byte buffer holds every expected result, so these cases never hit the truncation that
    // the next test covers.
    const std::size_t length = shownText(c.title.data(), c.title.size(), c.utf8, out, sizeof out);
    EXPECT_EQ(std::string(out, length), c.shown) << c.name;
  }
}

// Whatever does not fit whole is dropped: after "ab" only 3 of the 5 bytes remain for a 4-byte
// escape, and after "abcd" only 1 remains for a 3-byte letter.
TEST(ShownTitle, ANarrowBufferNeverCutsAnEscapeOrALetter) {
  char out[5];
  EXPECT_EQ(std::string(out, shownText("ab\x1b", 3, false, out, sizeof out)), "ab") << "\\x1B needs 4";
  EXPECT_EQ(std::string(out, shownText("abcd\x80", 5, true, out, sizeof out)), "abcd") << "the euro needs 3";
}

struct QuotedCase {
  const char* name;
  const char* text;
  const char* quoted;
};

// What gnuplot reads back from each is checked on gnuplot itself by the study's
// end-to-end tests; here the bytes.
TEST(GnuplotString, ApostrophesDoubledAloneAndRunsApart) {
  // Lone apostrophes inside single quotes are doubled; a leading apostrophe or a run of two or
  // more goes into a double-quoted piece joined with " . ", so "x''y" becomes 'x' . "''" . 'y'.
  const QuotedCase cases[] = {
      // name                       text                         quoted
      {"plain",                     "Barra",                     "'Barra'"},
      {"empty",                     "",                          "''"},
      {"one inside",                "d'agua",                    "'d''agua'"},
      {"two apart",                 "a'b'c",                     "'a''b''c'"},
      {"one at the end",            "a'",                        "'a'''"},
      {"leading",                   "'a",                        "\"'\" . 'a'"},
      {"only one",                  "'",                         "\"'\""},
      {"run of two inside",         "x''y",                      "'x' . \"''\" . 'y'"},
      {"run at the end",            "x''",                       "'x' . \"''\""},
      {"leading run of three",      "'''x",                      "\"'''\" . 'x'"},
      {"system attempt",            "x' ; system \"touch p\" ; '", "'x'' ; system \"touch p\" ; '''"},
      {"backquote and dollar",      "`id` $(id) \\ \"",          "'`id` $(id) \\ \"'"},
  };
  for (const QuotedCase& c : cases) {
    char out[128];
    const std::string text(c.text);
    const std::size_t length = formatGnuplotString(text.data(), text.size(), out, sizeof out);
    EXPECT_EQ(std::string(out, length), c.quoted) << c.name;
    // The result is NUL-terminated right at the returned length.
    EXPECT_EQ(out[length], '\0') << c.name;
  }
}

// A result that fits returns at most capacity minus one; "abcdefgh" quoted needs 10 bytes plus a
// terminator, more than 8, so the return value is 8.
TEST(GnuplotString, TooLongForTheBufferIsToldByTheFullCapacity) {
  char out[8];
  EXPECT_EQ(formatGnuplotString("abcdefgh", 8, out, sizeof out), sizeof out);
  EXPECT_EQ(formatGnuplotString("abcde", 5, out, sizeof out), 7u) << "'abcde' and its terminator fit";
}

}  // namespace
}  // namespace zandovir::study
