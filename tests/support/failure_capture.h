// Failure reports seen by the tests and the fuzz targets: instead of the exit
// sequence, a report becomes an exception that carries what the box would show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// The same, for tests that go on with other cases: the files the failure left open
// are closed afterwards, so that the next case does not meet them.
template <class Body>
std::optional<CapturedFailure> captureFailureClosingFiles(Body&& body) {
  std::optional<CapturedFailure> seen = test::captureFailure(std::forward<Body>(body));
  closeAllTextFilesAtExit();
  return seen;
}

// Bytes as a test message shows them: printable ASCII as it is, the rest as \xNN.
inline std::string printable(std::string_view bytes) {
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace zandovir::test
