// The one start-up of the terminal programs, up to where it would begin the work:
// its answers and refusals come in the program's own name, texts and words, and a
// line that only asks or is refused never reaches the body.
#include "run/program_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandovir {
namespace {

// A made-up program with one own option, "--colour red|blue", refused in its own words.
ProgramStart probeProgram(bool* bodyRan) {
  ProgramStart program;
  program.name = "probe";
  program.help = "probe help\n";
  program.version = "probe 9\n";
  program.ownOptions = [](int count, const char* const* words, int* at, ArgumentVerdict& verdict) {
    if (std::string(words[*at]) != "--colour") return false;
    const char* value = *at + 1 < count ? words[++*at] : nullptr;
    if (value == nullptr || (std::string(value) != "red" && std::string(value) != "blue")) {
      refuseOwnWord(verdict, "--colour", "--colour takes red or blue");
    }
    return true;
  };
  program.body = [bodyRan](const RunOptions&) {
    *bodyRan = true;
    return 0;
  };
  return program;
}

struct Answer {
  std::vector<const char*> words;
  int status;
  const char* out;
  const char* err;
};

// clang-format off
const Answer kAnswers[] = {
  // words                              status  standard output   standard error
  {{"--help"},                          0,      "probe help\n",   ""},
  {{"--colour", "red", "-h"},           0,      "probe help\n",   ""},
  {{"--version"},                       0,      "probe 9\n",      ""},
  {{"--colour", "green"},               2,      "",               "probe: --colour takes red or blue\n"},
  {{"--help", "--colour"},              2,      "",               "probe: --colour takes red or blue\n"},
  {{"--max-nodes", "9"},                2,      "",               "probe: unknown argument '--max-nodes' (probe --help lists the options)\n"},
  {{"--plots", "gif"},                  2,      "",               "probe: --plots takes png, svg or pdf, not 'gif'\n"},
};
// clang-format on

TEST(ProgramStart, AnswersAndRefusalsAreTheProgramsOwnAndNeverReachTheBody) {
  for (const Answer& a : kAnswers) {
    bool bodyRan = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = startProgram(probeProgram(&bodyRan), static_cast<int>(a.words.size()), a.words.data());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = a.words.front();
    EXPECT_EQ(status, a.status) << line;
    EXPECT_EQ(out, a.out) << line;
    EXPECT_EQ(err, a.err) << line;
    EXPECT_FALSE(bodyRan) << line;
  }
}

}  // namespace
}  // namespace zandovir
