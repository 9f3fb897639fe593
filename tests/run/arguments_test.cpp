// The command-line words of the terminal programs: zandovir's, and the study's,
// which adds the largest grid to the same options.
#include "run/arguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "study/arguments.h"
#include "study/convergence.h"

namespace zandovir {
namespace {

// One row of the table: the words as they follow the program name, the action expected, and the
// word the verdict blames. The test passes words.size() as the count, so {} means no words at all.
// The last three fields default to a plain run, so a row that stops after refused expects no
// batch, no folder and no plots.
struct Case {
  std::vector<const char*> words;
  ArgumentAction action;
  const char* refused;  // nullptr unless refused
  bool batch = false;
  const char* directory = nullptr;
  PlotFormat plots = PlotFormat::none;
};

// Wraps each word in brackets so an empty word, or one holding a space, still shows in a failure
// message: {"-C", ""} prints as [-C][].
std::string shown(const std::vector<const char*>& words) {
  std::string text;
  for (const char* word : words) text += std::string("[") + word + "]";
  return text;
}

// Checks action and blamed word on every row. ASSERT_NE returns from this helper before
// EXPECT_STREQ could read a null pointer, and words are compared by their characters, not their
// addresses.
void expectVerdict(const Case& c, const ArgumentVerdict& verdict) {
  const std::string line = shown(c.words);
  EXPECT_EQ(verdict.action, c.action) << line;
  if (c.refused == nullptr) {
    EXPECT_EQ(verdict.refused, nullptr) << line;
  } else {
    ASSERT_NE(verdict.refused, nullptr) << line;
    EXPECT_STREQ(verdict.refused, c.refused) << line;
  }
  // A refused verdict's options are never checked, which is why refusal rows give no batch, folder
  // or plots.
  if (c.action == ArgumentAction::refuse) return;
  EXPECT_EQ(verdict.options.batch, c.batch) << line;
  EXPECT_EQ(verdict.options.plots, c.plots) << line;
  // No -C among the words means a null folder, not an empty one; -C followed by an empty word is
  // refused instead.
  if (c.directory == nullptr) {
    EXPECT_EQ(verdict.options.directory, nullptr) << line;
  } else {
    ASSERT_NE(verdict.options.directory, nullptr) << line;
    EXPECT_STREQ(verdict.options.directory, c.directory) << line;
  }
}

using A = ArgumentAction;
using P = PlotFormat;

// clang-format off
const Case kCases[] = {
  // words                                      action      refused       batch  folder   plots
  {{},                                          A::run,     nullptr},
  {{"--help"},                                  A::help,    nullptr},
  {{"-h"},                                      A::help,    nullptr},
  {{"--version"},                               A::version, nullptr},
  {{"--version", "-h"},                         A::help,    nullptr},
  {{"-h", "--version"},                         A::help,    nullptr},
  {{"--version", "--version"},                  A::version, nullptr},
  {{"--batch", "--help"},                       A::help,    nullptr,      true},
  // the options
  {{"--batch"},                                 A::run,     nullptr,      true},
  {{"-C", "case"},                              A::run,     nullptr,      false, "case"},
  {{"--directory", "a b"},                      A::run,     nullptr,      false, "a b"},
  {{"--directory=x"},                           A::run,     nullptr,      false, "x"},
  {{"-C", "a", "-C", "b"},                      A::run,     nullptr,      false, "b"},
  {{"-C", "--batch"},                           A::run,     nullptr,      false, "--batch"},
  {{"--plots", "png"},                          A::run,     nullptr,      false, nullptr, P::png},
  {{"--plots=svg", "--batch"},                  A::run,     nullptr,      true,  nullptr, P::svg},
  {{"--batch", "-C", "d", "--plots", "pdf"},    A::run,     nullptr,      true,  "d",     P::pdf},
  // refused
  {{"x"},                                       A::refuse,  "x"},
  {{"--help", "x", "y"},                        A::refuse,  "x"},
  {{"-help"},                                   A::refuse,  "-help"},
  {{"--HELP"},                                  A::refuse,  "--HELP"},
  {{"-H"},                                      A::refuse,  "-H"},
  {{"--help="},                                 A::refuse,  "--help="},
  {{""},                                        A::refuse,  ""},
  {{"-"},                                       A::refuse,  "-"},
  {{"--batch=yes"},                             A::refuse,  "--batch=yes"},
  {{"-C"},                                      A::refuse,  "-C"},
  {{"--directory="},                            A::refuse,  "--directory"},
  {{"-C", ""},                                  A::refuse,  "-C"},
  {{"--plots"},                                 A::refuse,  "--plots"},
  {{"--plots", "PNG"},                          A::refuse,  "PNG"},
  {{"--plots=gif"},                             A::refuse,  "gif"},
  {{"--plots", "png", "--max-nodes", "9"},      A::refuse,  "--max-nodes"},
};
// clang-format on

TEST(Arguments, EachWordListGetsItsVerdict) {
  // Read together, the rows expect that help beats version in either order and that a later -C
  // replaces an earlier one. They also expect -C to take the next word even when it starts with
  // dashes, options to be spelled exactly, and the first bad word to be the one blamed, as in
  // --help x y.
  for (const Case& c : kCases) expectVerdict(c, judgeArguments(static_cast<int>(c.words.size()), c.words.data()));
}

// describeRefusal turns a verdict into one line, prefixed with the program name given, in a
// caller's buffer with no line break at its end. A wrong --plots format is quoted, and a missing
// value is named by its option.
TEST(Arguments, EachRefusalIsOneLineThatNamesTheWord) {
  struct Refusal {
    std::vector<const char*> words;
    const char* line;
  };
  const Refusal refusals[] = {
      {{"x"}, "zandovir: unknown argument 'x' (zandovir --help lists the options)"},
      {{"-C"}, "zandovir: -C needs a folder to work in"},
      {{"--plots"}, "zandovir: --plots needs a format: png, svg or pdf"},
      {{"--plots", "tiff"}, "zandovir: --plots takes png, svg or pdf, not 'tiff'"},
  };
  for (const Refusal& r : refusals) {
    char line[256];
    describeRefusal("zandovir", judgeArguments(static_cast<int>(r.words.size()), r.words.data()), line, sizeof line);
    EXPECT_STREQ(line, r.line) << shown(r.words);
  }
}

TEST(Arguments, TheTextsEndWithALineBreakAndNameTheProgram) {
  // Each of the four texts must be non-empty, end in a line break and contain the program's name;
  // the two help texts must also mention --batch, -C and --plots.
  for (const char* text : {helpText(), versionText(), study::studyHelpText(), study::studyVersionText()}) {
    const std::size_t length = std::strlen(text);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(text[length - 1], '\n');
    EXPECT_NE(std::strstr(text, "zandovir"), nullptr) << text;
    // Compares addresses, not text, so the option checks run only when each help function hands
    // back the same pointer on every call.
    const bool isHelp = text == helpText() || text == study::studyHelpText();
    for (const char* option : {"--batch", "-C", "--plots"}) {
      if (isHelp) {
        EXPECT_NE(std::strstr(text, option), nullptr) << option;
      }
    }
  }
  // ZANDOVIR_VERSION is joined to the literals by string concatenation, so the version text is
  // exactly name, space, version and one line break.
  EXPECT_STREQ(versionText(), "zandovir " ZANDOVIR_VERSION "\n");
}

// A study row: maxNodes is the limit the verdict must carry. Refused rows put 0 there because the
// check stops before reading it.
struct StudyCase {
  std::vector<const char*> words;
  ArgumentAction action;
  const char* refused;
  std::int32_t maxNodes;
  bool batch = false;
};

// clang-format off
const StudyCase kStudyCases[] = {
  // words                                       action      refused          max nodes                  batch
  {{},                                           A::run,     nullptr,         study::kDefaultMaxNodes},
  {{"--max-nodes", "161"},                       A::run,     nullptr,         161},
  {{"--max-nodes=3"},                            A::run,     nullptr,         3},
  {{"--batch", "--max-nodes", "2147483647"},     A::run,     nullptr,         2147483647,                true},
  {{"--max-nodes", "81", "--max-nodes", "41"},   A::run,     nullptr,         41},
  {{"-h", "--max-nodes", "41"},                  A::help,    nullptr,         41},
  {{"--version"},                                A::version, nullptr,         study::kDefaultMaxNodes},
  {{"--max-nodes"},                              A::refuse,  "--max-nodes",   0},
  {{"--max-nodes", "2"},                         A::refuse,  "--max-nodes",   0},
  {{"--max-nodes=1e6"},                          A::refuse,  "--max-nodes=1e6", 0},
  {{"--max-nodes", "2147483648"},                A::refuse,  "--max-nodes",   0},
  {{"--fast"},                                   A::refuse,  "--fast",        0},
  {{"--plots", "jpg"},                           A::refuse,  "jpg",           0},
};
// clang-format on

TEST(StudyArguments, ABadNodeLimitIsRefusedInTheStudysOwnWords) {
  // A missing limit, one below 3 and one that is not a whole number all give the same line.
  // .verdict hands describeRefusal the part of the study verdict it shares with the plain program.
  for (const std::vector<const char*>& words : {std::vector<const char*>{"--max-nodes"},
                                                std::vector<const char*>{"--max-nodes", "2"},
                                                std::vector<const char*>{"--max-nodes=1e6"}}) {
    char line[256];
    describeRefusal("zandovir-study", study::judgeStudyArguments(static_cast<int>(words.size()), words.data()).verdict,
                    line, sizeof line);
    EXPECT_STREQ(line, "zandovir-study: --max-nodes needs a whole number of nodes from 3 to 2147483647") << shown(words);
  }
}

// Refused rows check only the action and the blamed word, then move on. Other rows also check the
// limit: kDefaultMaxNodes when none is given, the last one when it is given twice, and one still
// read after -h. 2147483648, one past the largest int32, is refused. --max-nodes=1e6 is blamed as
// the whole word, while a bad separate number blames the option.
TEST(StudyArguments, EachWordListGetsItsVerdict) {
  for (const StudyCase& c : kStudyCases) {
    const study::StudyVerdict verdict = study::judgeStudyArguments(static_cast<int>(c.words.size()), c.words.data());
    const std::string line = shown(c.words);
    EXPECT_EQ(verdict.verdict.action, c.action) << line;
    if (c.refused != nullptr) {
      ASSERT_NE(verdict.verdict.refused, nullptr) << line;
      EXPECT_STREQ(verdict.verdict.refused, c.refused) << line;
      continue;
    }
    EXPECT_EQ(verdict.maxNodes, c.maxNodes) << line;
    EXPECT_EQ(verdict.verdict.options.batch, c.batch) << line;
  }
}

}  // namespace
}  // namespace zandovir
