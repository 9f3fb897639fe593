// What every fuzz target shares: the arithmetic traps of the run around the code
// under test, failure reports turned into exceptions, the in-memory disk, and a
// loud stop on a broken property.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "support/failure_capture.h"
#include "support/memory_disk.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir::fuzz {

// A report the code under test would have shown, thrown by the shared failure
// capture of the tests; the in-memory disk is theirs too.
using Reported = test::CapturedFailure;
using test::memoryDisk;
using test::resetMemoryDisk;

// Points the process's file table at the memory disk, emptied, for the rest of the run.
inline void useMemoryDisk() {
  platform::fileOps() = test::memoryDiskOps();
  resetMemoryDisk();
}

// Once per process: the run's traps are installed but left off between inputs, so
// that the fuzzer's own arithmetic is never trapped; the code under test runs inside
// a platform::TrapsGuard that turns them on, as in the run.
inline void setUpFuzzing() {
  // A trap that escapes the code under test aborts (it is outside every run's
  // frame), so that libFuzzer keeps the input.
  platform::setUpArithmetic();
  platform::suspendTraps(true);
  setFailureInterceptor(test::throwCapturedFailure);
}

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) broken(what);
}

// After a report the failing file is still open, as the exit sequence finds it.
inline void closeLeftOpenFiles() { closeAllTextFilesAtExit(); }

}  // namespace zandovir::fuzz
