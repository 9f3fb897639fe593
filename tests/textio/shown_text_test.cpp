// The one way a case's text is shown: values byte for byte, readable text in the
// terminal's encoding, and in neither a byte a terminal would take as a control.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "textio/bounded_text.h"
#include "textio/shown_text.h"

namespace zandovir {
namespace {

std::string shownBytes(const std::string& bytes, std::size_t capacity = 256) {
  char out[256];
  BoundedText text(out, capacity);
  appendShownBytes(text, bytes);
  return std::string(out, text.length);
}

std::string shown(const std::string& bytes, bool utf8, std::size_t capacity = 256) {
  char out[256];
  return std::string(out, shownText(bytes.data(), bytes.size(), utf8, out, capacity));
}

// No byte below 0x20, no DEL, and (unless UTF-8 is read) none of 0x80 to 0x9F.
bool holdsNoControl(const std::string& text, bool utf8) {
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80 && byte < 0xA0)) return false;
  }
  return true;
}

struct ShownCase {
  const char* name;
  std::string bytes;     // as the case file holds them (code page 1252)
  std::string asValue;   // appendShownBytes
  std::string inUtf8;    // shownText, UTF-8 terminal
  std::string outside;   // shownText, any other terminal
};

// clang-format off
const ShownCase kShown[] = {
  {"Plain",        "Barra 1 (0,5 m)",        "Barra 1 (0,5 m)",                 "Barra 1 (0,5 m)",           "Barra 1 (0,5 m)"},
  {"Osc52",        "0,\x1b]52;c;aGk=\x07",   "0,\\x1B]52;c;aGk=\\x07",          "0,\\x1B]52;c;aGk=\\x07",    "0,\\x1B]52;c;aGk=\\x07"},
  {"ClearScreen",  "\x1b[2J\x1b" "c",        "\\x1B[2J\\x1Bc",                  "\\x1B[2J\\x1Bc",            "\\x1B[2J\\x1Bc"},
  {"TabCrDelNul",  std::string("a\t\r\x7f\0b", 6), "a\\x09\\x0D\\x7F\\x00b",    "a\\x09\\x0D\\x7F\\x00b",    "a\\x09\\x0D\\x7F\\x00b"},
  {"EightBitCsi",  "\x9b" "2J \x90 \x9d",    "\\x9B2J \\x90 \\x9D",             "\xe2\x80\xba" "2J \\x90 \\x9D", "\\x9B2J \\x90 \\x9D"},
  {"Letters",      "Tens\xe3o \x80",         "Tens\\xE3o \\x80",                "Tens\xc3\xa3o \xe2\x82\xac", "Tens\xe3o \\x80"},
  {"Backslash",    "c:\\dados",              "c:\\x5Cdados",                    "c:\\dados",                 "c:\\dados"},
};
// clang-format on

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, NoByteOfTheCaseActsAsAControl) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(shownBytes(c.bytes), c.asValue);
  EXPECT_EQ(shown(c.bytes, true), c.inUtf8);
  EXPECT_EQ(shown(c.bytes, false), c.outside);
  EXPECT_TRUE(holdsNoControl(shownBytes(c.bytes), false));
  EXPECT_TRUE(holdsNoControl(shown(c.bytes, true), true));
  EXPECT_TRUE(holdsNoControl(shown(c.bytes, false), false));
}

INSTANTIATE_TEST_SUITE_P(Texts, Shown, ::testing::ValuesIn(kShown),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

TEST(Shown, EveryByteAloneIsShownWithoutAControl) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    SCOPED_TRACE(byte);
    EXPECT_TRUE(holdsNoControl(shownBytes(one), false));
    EXPECT_TRUE(holdsNoControl(shown(one, true), true));
    EXPECT_TRUE(holdsNoControl(shown(one, false), false));
  }
}

TEST(Shown, AnEscapeOrALetterIsNeverCutInTwo) {
  // Room for "ab" and three more bytes: the escape of ESC needs four.
  EXPECT_EQ(shownBytes("ab\x1b", 6), "ab");
  EXPECT_EQ(shownBytes("ab\x1b", 7), "ab\\x1B");
  EXPECT_EQ(shown("ab\x1b", false, 5), "ab");
  EXPECT_EQ(shown("ab\x80", true, 4), "ab");  // the euro sign takes three bytes
  EXPECT_EQ(shown("ab\x80", true, 5), "ab\xe2\x82\xac");
}

}  // namespace
}  // namespace zandovir
