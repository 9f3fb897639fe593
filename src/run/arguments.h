// The command line of the terminal program. The run itself takes no arguments; a
// terminal user may still ask what the program is.
//
// Grammar: no argument at all (a run), or only the words --help, -h and --version
// (--help or -h anywhere wins over --version). Any other word is refused.
#pragma once

namespace zandovir {

enum class ArgumentAction { run, help, version, refuse };

struct ArgumentVerdict {
  ArgumentAction action = ArgumentAction::run;
  const char* refused = nullptr;  // the first word refused, for the error line
};

// Judges the words after the program name; `count` >= 0 words at `words`.
ArgumentVerdict judgeArguments(int count, const char* const* words);

// The texts printed for --help and --version, each ending with a line break.
const char* helpText();
const char* versionText();

}  // namespace zandovir
