// --strict on the command lines of both programs: taken beside the other options,
// in any order, and off unless given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/arguments.h"
#include "study/arguments.h"

namespace zandovir {
namespace {

// Each line goes to both the run judge and the study judge, and both must report the same strict
// flag. The empty line shows that strict is off by default, and a repeated --strict is accepted
// rather than refused.
TEST(StrictOption, BothProgramsTakeItBesideTheOtherOptions) {
  struct Line {
    std::vector<const char*> words;
    bool strict;
  };
  const Line lines[] = {
      {{}, false},
      {{"--strict"}, true},
      {{"--batch", "--strict", "-C", "case"}, true},
      {{"--strict", "--plots", "svg", "--strict"}, true},
      {{"--batch"}, false},
  };
  for (const Line& line : lines) {
    const int count = static_cast<int>(line.words.size());
    const ArgumentVerdict run = judgeArguments(count, line.words.data());
    EXPECT_EQ(run.action, ArgumentAction::run);
    EXPECT_EQ(run.options.strict, line.strict);
    const study::StudyVerdict studied = study::judgeStudyArguments(count, line.words.data());
    EXPECT_EQ(studied.verdict.action, ArgumentAction::run);
    EXPECT_EQ(studied.verdict.options.strict, line.strict);
  }
  // The joined form is refused because the option takes no value; only the run program's judge is
  // checked for it.
  const char* joined[] = {"--strict=yes"};
  EXPECT_EQ(judgeArguments(1, joined).action, ArgumentAction::refuse) << "it takes no value";
}

TEST(StrictOption, TheHelpOfBothProgramsNamesItAndItsExitStatus) {
  for (const char* help : {helpText(), study::studyHelpText()}) {
    std::string text = help;
    // Newlines become blanks so that a phrase the help wraps across two lines still matches.
    for (char& c : text) c = c == '\n' ? ' ' : c;
    EXPECT_NE(text.find("[--strict]"), std::string::npos) << text;
    EXPECT_NE(text.find("4 when --strict refused"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zandovir
