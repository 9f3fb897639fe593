/*
 * Reads zandovir-study's command line by giving the shared argument judge one option of its own,
 * --max-nodes, in its joined and its separated form. judgeStudyArguments sets the largest grid to
 * its default, then passes the words to judgeArguments with a callback from studyOptions that
 * writes each accepted count straight into the verdict's maxNodes. The count is read by
 * parseNodeLimit from convergence.cpp, and a value it rejects makes the callback refuse the line.
 * The help and version texts are fixed strings.
 */
#include "study/arguments.h"

#include <cstring>

#include "study/convergence.h"

namespace zandovir::study {
namespace {

// The refusal of a bad --max-nodes, after the program's name.
constexpr const char* kBadNodeLimit = "--max-nodes needs a whole number of nodes from 3 to 2147483647";

// --max-nodes N or --max-nodes=N at words[*at]: true when it was that option.
bool takeNodeLimit(int count, const char* const* words, int* at, ArgumentVerdict& verdict, std::int32_t* maxNodes) {
  // The word is taken before any advance of *at, so a refusal names the option itself and not its
  // value.
  const char* word = words[*at];
  const char* value = nullptr;
  // Twelve is the length of "--max-nodes=", so value points just past the equals sign;
  // "--max-nodes=" with nothing after it leaves an empty value, which parseNodeLimit rejects.
  if (std::strncmp(word, "--max-nodes=", 12) == 0) {
    value = word + 12;
  } else if (std::strcmp(word, "--max-nodes") == 0) {
    // The separated form consumes the next word by advancing *at. As the line's last word it gets
    // no value, which parseNodeLimit rejects as null.
    value = *at + 1 < count ? words[++*at] : nullptr;
  } else {
    return false;
  }
  // True even after a refusal, so the caller knows the word was this option. *maxNodes changes
  // only on success, so each accepted --max-nodes replaces the one before.
  if (!parseNodeLimit(value, maxNodes)) refuseOwnWord(verdict, word, kBadNodeLimit);
  return true;
}

}  // namespace

OwnOptions studyOptions(std::int32_t* maxNodes) {
  // The lambda holds only the pointer, so the count lands in whatever *maxNodes is when the judge
  // calls it.
  return [maxNodes](int count, const char* const* words, int* at, ArgumentVerdict& verdict) {
    return takeNodeLimit(count, words, at, verdict, maxNodes);
  };
}

StudyVerdict judgeStudyArguments(int count, const char* const* words) {
  StudyVerdict study;
  // Set before judging, so a line without --max-nodes keeps the default.
  study.maxNodes = kDefaultMaxNodes;
  study.verdict = judgeArguments(count, words, studyOptions(&study.maxNodes));
  return study;
}

const char* studyHelpText() {
  return "Usage: zandovir-study [--max-nodes N] [--batch] [--strict] [-C DIR] [--plots png|svg|pdf]\n"
         "       zandovir-study --help | --version\n"
         "\n"
         "Solves the case of dados.ent in the current folder, as zandovir does, on nested\n"
         "grids of (n0 - 1) * 2^k + 1 nodes, from the file's node count n0 up to N nodes\n"
         "(default 4194305 = 2^22 + 1). For each grid it prints the largest\n"
         "|numerical - closed form| of T, u, e and s over the nodes, the errors of the two\n"
         "end forces and the observed orders log2(error_k / error_k+1), writes the same\n"
         "numbers to convergence.dat and a log-log plot of them to convergence.gnu, and\n"
         "runs 'wgnuplot convergence.gnu'.\n"
         "  --batch          no viewer and nothing asked on the terminal; a failure\n"
         "                   report goes to standard error\n"
         "  --strict         end the study before any file is written when it gives a\n"
         "                   warning about the case, as zandovir --strict does\n"
         "  -C, --directory DIR\n"
         "                   work in the case folder DIR instead of the current one\n"
         "  --plots FORMAT   draw convergence.gnu with gnuplot as convergence.png\n"
         "                   (or .svg, .pdf)\n"
         "\n"
         "Exit status: 0 after a study, 1 after a failure report (as zandovir), 2 after a\n"
         "wrong command line, a folder that cannot be used or pictures that cannot be\n"
         "drawn, 3 when the study completed but gnuplot refused the drawing, 4 when\n"
         "--strict refused the study for its warnings (no file written).\n";
}

// ZANDOVIR_VERSION is joined to the literals at compile time, so it must expand to a string
// literal.
const char* studyVersionText() { return "zandovir-study " ZANDOVIR_VERSION "\n"; }

}  // namespace zandovir::study
