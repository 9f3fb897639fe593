/*
 * Turns the words after a program's name into an ArgumentVerdict. judgeArguments walks them once,
 * noting --help, -h and --version, offering every other word first to takeRunOption for the shared
 * options and then to the program's own callback, and refusing the first word that neither takes.
 * A parser that consumes a value advances the shared index onto it, so the loop's increment lands
 * on the next option. describeRefusal turns a refusal into its one line.
 */
#include "run/arguments.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace zandovir {
namespace {

// Whole-word match: "--batchx" is no option, and no prefix of a long name is taken.
bool is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// "--name=value": the value after the sign, else nullptr.
const char* joinedValue(const char* word, const char* name) {
  // Matches the name as a prefix, then needs '=' right after it: "--plots=svg" against "--plots"
  // (length 7) finds '=' at 7 and returns "svg", while "--plots" alone has its terminator there
  // and gives nullptr. "--directory=" returns an empty string, not nullptr.
  const std::size_t length = std::strlen(name);
  return std::strncmp(word, name, length) == 0 && word[length] == '=' ? word + length + 1 : nullptr;
}

PlotFormat formatNamed(const char* name) {
  // Names compare exactly with plotFormatName, so "PNG" is no format; none tells the caller to
  // refuse.
  for (const PlotFormat format : {PlotFormat::png, PlotFormat::svg, PlotFormat::pdf}) {
    if (is(name, plotFormatName(format))) return format;
  }
  return PlotFormat::none;
}

// The value of the option at words[*at], given apart or joined by "="; nullptr when
// the option is not `names` or the value is missing (then the line is refused).
const char* optionValue(int count, const char* const* words, int* at, const char* shortName, const char* longName,
                        bool* matched, ArgumentVerdict& verdict) {
  const char* word = words[*at];
  // The joined form is tried first, so a "--name=value" word never reaches the exact comparison
  // below and takes no following word.
  if (const char* joined = joinedValue(word, longName)) {
    *matched = true;
    return joined;
  }
  *matched = is(word, longName) || (shortName != nullptr && is(word, shortName));
  if (!*matched) return nullptr;
  // A separate value needs a next word; an option that ends the line is refused under its own
  // name.
  if (*at + 1 >= count) {
    refuseWord(verdict, ArgumentProblem::missingValue, word);
    return nullptr;
  }
  // Moves *at onto the value word, whatever it is, so the caller's loop increment steps past it:
  // for {"-C", "case"} at 0 this returns "case" with *at at 1, and the loop then ends at 2.
  return words[++*at];
}

// The options both programs share: when words[*at] is one, takes it (and its value)
// into verdict, advances *at past it and returns true; a bad value refuses the line.
// Precondition: 0 <= *at < count.
bool takeRunOption(int count, const char* const* words, int* at, ArgumentVerdict& verdict) {
  assert(*at >= 0 && *at < count);
  if (is(words[*at], "--batch")) {
    verdict.options.batch = true;
    return true;
  }
  if (is(words[*at], "--strict")) {
    verdict.options.strict = true;
    return true;
  }
  bool matched = false;
  // Taken before optionValue, which may advance *at onto the value, so that the refusal of an
  // empty folder can still name the spelling used.
  const bool shortFolder = is(words[*at], "-C");
  if (const char* folder = optionValue(count, words, at, "-C", "--directory", &matched, verdict); matched) {
    // An empty folder ("--directory=") is refused like a missing one; nullptr means optionValue
    // has refused already. Either way the word was this option, so true is returned and the
    // refusal ends the caller's loop.
    if (folder != nullptr && folder[0] == '\0') {
      refuseWord(verdict, ArgumentProblem::missingValue, shortFolder ? "-C" : "--directory");
    } else if (folder != nullptr) {
      verdict.options.directory = folder;
    }
    return true;
  }
  if (const char* name = optionValue(count, words, at, nullptr, "--plots", &matched, verdict); matched) {
    // nullptr after a match: optionValue has already refused the line.
    if (name == nullptr) return true;
    verdict.options.plots = formatNamed(name);
    // The refused word is the unknown format itself, which describeRefusal quotes.
    if (verdict.options.plots == PlotFormat::none) refuseWord(verdict, ArgumentProblem::unknownFormat, name);
    return true;
  }
  return false;
}

}  // namespace

void refuseWord(ArgumentVerdict& verdict, ArgumentProblem problem, const char* word) {
  // Only the pointer is kept, so the word must outlive the verdict, as the words of main's
  // argument vector do.
  verdict.action = ArgumentAction::refuse;
  verdict.problem = problem;
  verdict.refused = word;
}

void refuseOwnWord(ArgumentVerdict& verdict, const char* word, const char* reason) {
  refuseWord(verdict, ArgumentProblem::ownValue, word);
  // Set after refuseWord, which leaves it untouched; describeRefusal prints it in place of a word.
  verdict.reason = reason;
}

ArgumentVerdict judgeArguments(int count, const char* const* words, const OwnOptions& own) {
  assert(count >= 0 && (count == 0 || words != nullptr));
  ArgumentVerdict verdict;
  bool help = false;
  bool version = false;
  // The walk stops at the first refusal, so later words, own options included, are not looked at.
  for (int at = 0; at < count && verdict.action != ArgumentAction::refuse; ++at) {
    const char* word = words[at];
    // --help and --version are only noted, so the words after them are still checked and a wrong
    // one refuses even a help request.
    if (is(word, "--help") || is(word, "-h")) {
      help = true;
    } else if (is(word, "--version")) {
      version = true;
    } else if (!takeRunOption(count, words, &at, verdict) && !(own && own(count, words, &at, verdict))) {
      refuseWord(verdict, ArgumentProblem::unknown, word);
    }
  }
  if (verdict.action == ArgumentAction::refuse) return verdict;
  // A refusal, returned above, wins over both; here help wins over version, so "--version --help"
  // gives help. The options taken stay in verdict.options either way.
  verdict.action = help ? ArgumentAction::help : version ? ArgumentAction::version : ArgumentAction::run;
  return verdict;
}

void describeRefusal(const char* program, const ArgumentVerdict& verdict, char* out, unsigned capacity) {
  assert(verdict.action == ArgumentAction::refuse && capacity > 0);
  const char* word = verdict.refused != nullptr ? verdict.refused : "";
  switch (verdict.problem) {
    case ArgumentProblem::missingValue:
      // Among the shared options only --plots and the folder options take values, so any other
      // missingValue word is named as needing a folder.
      if (is(word, "--plots")) {
        std::snprintf(out, capacity, "%s: --plots needs a format: png, svg or pdf", program);
      } else {
        std::snprintf(out, capacity, "%s: %s needs a folder to work in", program, word);
      }
      return;
    case ArgumentProblem::unknownFormat:
      std::snprintf(out, capacity, "%s: --plots takes png, svg or pdf, not '%s'", program, word);
      return;
    case ArgumentProblem::ownValue:
      std::snprintf(out, capacity, "%s: %s", program, verdict.reason != nullptr ? verdict.reason : "");
      return;
    // Both fall out of the switch to the unknown-argument line below.
    case ArgumentProblem::none:
    case ArgumentProblem::unknown:
      break;
  }
  std::snprintf(out, capacity, "%s: unknown argument '%s' (%s --help lists the options)", program, word, program);
}

const char* plotFormatName(PlotFormat format) {
  switch (format) {
    case PlotFormat::png: return "png";
    case PlotFormat::svg: return "svg";
    case PlotFormat::pdf: return "pdf";
    case PlotFormat::none: break;
  }
  return "";
}

const char* helpText() {
  return "Usage: zandovir [--batch] [--strict] [-C DIR] [--plots png|svg|pdf]\n"
         "       zandovir --help | --version\n"
         "Solves the steady thermoelastic bar of the case in the current folder by finite\n"
         "differences and in closed form. One run: \"notepad dados.ent\" to edit the ten\n"
         "values, then the report saida.txt and the tables T.dat, u.dat, e.dat, s.dat,\n"
         "each plot script (T.gnu, u.gnu, e.gnu, s.gnu) given the case as its title and\n"
         "shown by \"wgnuplot\", and last \"notepad saida.txt\".\n"
         "  --batch          the same run and files, for scripts: no editor, no viewer,\n"
         "                   nothing read from or shown on the terminal; a failure\n"
         "                   report goes to standard error\n"
         "  --strict         end the run before any file is written when it gives a\n"
         "                   warning about the case (a value a comma cut short, a line\n"
         "                   left unread, files too large for the disk)\n"
         "  -C, --directory DIR\n"
         "                   work in the case folder DIR instead of the current one\n"
         "  --plots FORMAT   draw each plot script with gnuplot beside it, as T.png,\n"
         "                   T.svg or T.pdf (and u, e, s)\n"
         "A new case starts as a copy of the example in share/zandovir/examples of the\n"
         "installation (/usr/share/zandovir/examples from the Debian package).\n"
         "Exit status: 0 after a run, 1 after a failure report, 2 for a wrong command\n"
         "line, a folder that cannot be used or pictures that cannot be drawn, 3 when a\n"
         "run completed but gnuplot refused a drawing, 4 when --strict refused a run\n"
         "for its warnings (no file written).\n"
         "More in zandovir(1).\n";
}

// ZANDOVIR_VERSION is joined by literal concatenation, so it must be defined as a string literal
// when this file is built.
const char* versionText() { return "zandovir " ZANDOVIR_VERSION "\n"; }

}  // namespace zandovir
