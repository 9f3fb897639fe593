// zandovir-study's command line: zandovir's options, and the largest grid.
//
//   line = { option | "--max-nodes" count | "--max-nodes=" count }
//        | { ... | "--help" | "-h" | "--version" }
//   count = decimal digits, 3 to 2147483647
//
// with zandovir's options (--batch, -C DIR, --plots FORMAT) and the same rules: help
// wins over version, either over the rest, and a wrong word refuses the line.
#pragma once

#include <cstdint>

#include "run/arguments.h"

namespace zandovir::study {

struct StudyVerdict {
  ArgumentVerdict verdict;
  std::int32_t maxNodes = 0;  // the largest grid, kDefaultMaxNodes unless given
};

// The study's own options for the start-up: a --max-nodes given goes to *maxNodes
// (which must outlive the judging), a bad one refuses the line in the study's words.
OwnOptions studyOptions(std::int32_t* maxNodes);

// Judges the words after the study's name; `count` >= 0 words at `words`.
StudyVerdict judgeStudyArguments(int count, const char* const* words);

// The texts printed for --help and --version, each ending with a line break.
const char* studyHelpText();
const char* studyVersionText();

}  // namespace zandovir::study
