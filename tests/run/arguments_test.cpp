// The command-line words of the terminal program.
#include "run/arguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zandovir {
namespace {

struct Case {
  std::vector<const char*> words;
  ArgumentAction action;
  const char* refused;  // nullptr unless refused
};

// clang-format off
const Case kCases[] = {
  {{},                            ArgumentAction::run,     nullptr},
  {{"--help"},                    ArgumentAction::help,    nullptr},
  {{"-h"},                        ArgumentAction::help,    nullptr},
  {{"--version"},                 ArgumentAction::version, nullptr},
  {{"--version", "-h"},           ArgumentAction::help,    nullptr},
  {{"-h", "--version"},           ArgumentAction::help,    nullptr},
  {{"--version", "--version"},    ArgumentAction::version, nullptr},
  {{"x"},                         ArgumentAction::refuse,  "x"},
  {{"--help", "x", "y"},          ArgumentAction::refuse,  "x"},
  {{"-help"},                     ArgumentAction::refuse,  "-help"},
  {{"--HELP"},                    ArgumentAction::refuse,  "--HELP"},
  {{"-H"},                        ArgumentAction::refuse,  "-H"},
  {{"--help="},                   ArgumentAction::refuse,  "--help="},
  {{""},                          ArgumentAction::refuse,  ""},
  {{"-"},                         ArgumentAction::refuse,  "-"},
};
// clang-format on

TEST(Arguments, EachWordListGetsItsVerdict) {
  for (const Case& c : kCases) {
    std::string shown;
    for (const char* word : c.words) shown += std::string("[") + word + "]";
    const ArgumentVerdict verdict = judgeArguments(static_cast<int>(c.words.size()), c.words.data());
    EXPECT_EQ(verdict.action, c.action) << shown;
    if (c.refused == nullptr) {
      EXPECT_EQ(verdict.refused, nullptr) << shown;
    } else {
      ASSERT_NE(verdict.refused, nullptr) << shown;
      EXPECT_STREQ(verdict.refused, c.refused) << shown;
    }
  }
}

TEST(Arguments, TheTextsEndWithALineBreakAndNameTheProgram) {
  for (const char* text : {helpText(), versionText()}) {
    const std::size_t length = std::strlen(text);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(text[length - 1], '\n');
    EXPECT_NE(std::strstr(text, "zandovir"), nullptr) << text;
  }
  EXPECT_STREQ(versionText(), "zandovir " ZANDOVIR_VERSION "\n");
}

}  // namespace
}  // namespace zandovir
