// The command lines of the terminal programs (zandovir and zandovir-study). The run
// itself needs none; the options make it fit for scripts.
//
// Grammar, for zandovir (a companion program adds its own options, e.g. zandovir-study's
// --max-nodes N | --max-nodes=N):
//
//   line     = { option } | { option | "--help" | "-h" | "--version" }
//   option   = "--batch" | "--strict"
//            | ( "-C" | "--directory" ) folder | "--directory=" folder
//            | "--plots" format | "--plots=" format
//   format   = "png" | "svg" | "pdf"
//
// --help or -h anywhere wins over --version, and either over the options; an option
// given twice keeps its last value. Any other word, an option without its value or a
// format of no such name is refused, before anything happens.
#pragma once

#include <functional>

namespace zandovir {

enum class PlotFormat { none, png, svg, pdf };

// How a run goes beyond its fixed sequence.
struct RunOptions {
  bool batch = false;                  // no viewer, no terminal, no question
  bool strict = false;                 // a warning ends the run before any file is written
  const char* directory = nullptr;     // the case folder; nullptr: the current one
  PlotFormat plots = PlotFormat::none;  // a drawing of each plot script beside it
};

enum class ArgumentAction { run, help, version, refuse };

// Why a word was refused; ownValue: a bad value of a program's own option.
enum class ArgumentProblem { none, unknown, missingValue, unknownFormat, ownValue };

struct ArgumentVerdict {
  ArgumentAction action = ArgumentAction::run;
  RunOptions options;
  ArgumentProblem problem = ArgumentProblem::none;
  const char* refused = nullptr;  // the word refused (the option, or its value)
  const char* reason = nullptr;   // ownValue: what the option needs, in its program's words
};

// A program's own options beside the shared ones: when words[*at] is one, takes it
// (and its value) into what the caller keeps, advances *at past it and returns true;
// a bad value refuses the line through refuseOwnWord, in the program's own words.
using OwnOptions = std::function<bool(int count, const char* const* words, int* at, ArgumentVerdict& verdict)>;

// Judges the words after a program's name (`count` >= 0 words at `words`): zandovir's
// line, and with `own` a companion program's.
ArgumentVerdict judgeArguments(int count, const char* const* words, const OwnOptions& own = {});

// Refuses the line for `word`.
void refuseWord(ArgumentVerdict& verdict, ArgumentProblem problem, const char* word);
// Refuses the line for `word`, a program's own option or its value; `reason` (static
// text, no program name) is what the refusal line says after the program's name.
void refuseOwnWord(ArgumentVerdict& verdict, const char* word, const char* reason);

// The one line that says why a command line was refused, for `program` (its name);
// into out (terminated, cut to capacity). Precondition: verdict.action is refuse.
void describeRefusal(const char* program, const ArgumentVerdict& verdict, char* out, unsigned capacity);

// The name of a format as the command line and the file endings have it ("png").
const char* plotFormatName(PlotFormat format);

// The texts printed for --help and --version, each ending with a line break.
const char* helpText();
const char* versionText();

}  // namespace zandovir
