// Failure reports seen by the tests and the fuzz targets: instead of the exit
// sequence, a report becomes an exception that carries what the box would show.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "textio/failure.h"

namespace zandovir::test {

// A report the code under test would have shown; the run would end there.
struct CapturedFailure {
  char letter;
  int number;
  StatementKind kind;
  std::string message;
  FailureCode code = FailureCode::none;  // which failure of that number
};

// The interceptor: throws the report. Never returns.
[[noreturn]] inline void throwCapturedFailure(const FailureReport& report) {
  throw CapturedFailure{report.letter, report.number, report.kind,
                        report.message != nullptr ? report.message : "", report.code};
}

// While it lives, every failure report throws a CapturedFailure; afterwards a
// report ends the process again.
struct ThrownFailures {
  ThrownFailures() { setFailureInterceptor(throwCapturedFailure); }
  ~ThrownFailures() { setFailureInterceptor(nullptr); }
  ThrownFailures(const ThrownFailures&) = delete;
  ThrownFailures& operator=(const ThrownFailures&) = delete;
};

// Runs body with reports thrown; the report it ended with, if none: nothing. The
// interceptor is left set, so that a caller's ThrownFailures stays in force; files
// the failure left open stay open, as the exit sequence would find them.
template <class Body>
std::optional<CapturedFailure> captureFailure(Body&& body) {
  setFailureInterceptor(throwCapturedFailure);
  try {
    std::forward<Body>(body)();
  } catch (const CapturedFailure& report) {
    return report;
  }
  return std::nullopt;
}

}  // namespace zandovir::test
