// The one start of both terminal programs (zandovir and zandovir-study), in one order:
// the command line judged and answered, the process guarded, batch mode set, the case
// folder and the pictures checked, the arithmetic set up; then the program's body.
// What makes each program its own comes in its ProgramStart.
#pragma once

#include <functional>

#include "run/arguments.h"

namespace zandovir {

// Exit status of a program that completed while a picture asked for was not drawn.
inline constexpr int kPicturesMissing = 3;
// Exit status of a program that --strict refused for a warning, before any file was written.
inline constexpr int kStrictRefusal = 4;

// One program as the start-up sees it.
struct ProgramStart {
  const char* name = "";     // the name its refusals give it ("zandovir")
  const char* help = "";     // printed for --help, ending with a line break
  const char* version = "";  // printed for --version, ending with a line break
  // Its own options beside the shared ones, and their refusals (refuseOwnWord); empty for none.
  OwnOptions ownOptions;
  // The status line shown once the case folder is ready, before the arithmetic is
  // set up; nullptr for none.
  const char* readyStatus = nullptr;
  // The work, once started: returns the exit status; kStrictRefusal, having written
  // nothing, when strictStops said so.
  std::function<int(const RunOptions& options)> body;
  // Says on standard error why --strict stopped the program, for `warnings` >= 1
  // warnings given; called when the body returned kStrictRefusal.
  void (*strictRefusal)(int warnings) = nullptr;
};

// Judges the words after the program's name (`count` >= 0 words at `words`):
// answers --help and --version, refuses a wrong line (status 2, one line on standard
// error, nothing touched) or starts the program as the options ask. Returns the exit status.
int startProgram(const ProgramStart& program, int count, const char* const* words);

// The same start for options already judged (the desktop program has no command line):
// standard descriptors, file-size limit and interruptions guarded, batch mode, the
// case folder (-C) and the pictures' check (2 with one line on standard error,
// nothing touched), the ready status, the arithmetic, then the body.
int startProgram(const ProgramStart& program, const RunOptions& options);

// --strict's question, once the case has been read and told about: true when the
// program must stop there, before its first file, for the warnings it has given.
bool strictStops(const RunOptions& options);

}  // namespace zandovir
