// Run-time failure reports: every failure of the run ends here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "textio/failure_codes.h"

namespace zandovir {

struct FailureReport {
  char letter;          // 'M' for arithmetic faults, 'F' for everything else
  int number;           // the four digits after the letter
  StatementKind kind;
  const char* message;  // one line, names the failure plainly
  // Arithmetic and storage reports: a line after the prescribed ones, in plain
  // words, saying where the run was and which values led there; null for none.
  const char* cause = nullptr;
  // The failure the report shows, for an interceptor that tells two failures of
  // one number apart.
  FailureCode code = FailureCode::none;
  // Any report once the run writes its files: a line after the cause naming the
  // files this failure cut short and those left from an earlier run; null for none.
  const char* left = nullptr;
};

// What a report says beyond its code: the placeholders of the table's messages.
struct FailureDetail {
  const char* file = nullptr;                                     // {file}
  platform::SysError reason = platform::SysError::none;           // {reason}
  std::uint64_t bytes = 0;                                        // {bytes}
  std::uint64_t line = 0;                                         // {line}, counted from 1
  const char* quantity = nullptr;                                 // {quantity}, the README's words
  int ordinal = 0;                                                // {ordinal}, the value's place
  std::uint64_t records = 0;                                      // {records}
  // {value}: a value as written, `valueLength` bytes of which the first (at most
  // kShownValueBytes) are at `value`. Shown cut, with unprintable bytes escaped.
  const char* value = nullptr;
  std::size_t valueLength = 0;
  // A hint that follows the message after "; " (a line probably missing above).
  const char* note = nullptr;
};

// The bytes of a value a report shows; a longer one is cut and ends in "...".
constexpr std::size_t kShownValueBytes = 32;

// The message of a failure: its table message with the placeholders filled from
// detail, into out (zero-terminated, cut to capacity); returns its length.
std::size_t composeFailureMessage(FailureCode code, const FailureDetail& detail, char* out,
                                  std::size_t capacity);

// Composes the text of the box into out (zero-terminated, cut to capacity) and
// returns its length. Lines are separated by CR LF; a cause is one more line.
std::size_t composeFailureText(const FailureReport& report, char* out, std::size_t capacity);

// Shows the report of `code`, runs the exit sequence (prompt, open files closed with
// their buffers written) and ends the process with exit code 1. Never returns.
// It allocates nothing, so it serves a run that has no memory left. Never called
// from the trap handler: a trap comes back to runReportingTraps first.
// Precondition: code is not FailureCode::none.
[[noreturn]] void reportFailure(FailureCode code, const FailureDetail& detail = {});

// The failure of a buffer the system would not take, found while closing a file.
FailureCode closeWriteFailure(platform::SysError error);

// Closes every file still open, writing out its buffer; a failure on the way shows
// its box and the closing goes on. Used by the exit sequence of a failure.
void closeAllTextFilesAtExit();

// Writes the cause line of an arithmetic or storage failure into out (terminated,
// cut to capacity) and returns its length, 0 when there is nothing to say. It runs
// while the run is failing: it may allocate nothing and must not trap.
using FailureExplainer = std::size_t (*)(FailureCode code, char* out, std::size_t capacity);
// The explainer of the step under way; nullptr for none.
void setFailureExplainer(FailureExplainer explainer);

// Writes the line that says what a failure leaves of the run's files (cut short,
// or left from an earlier run) into out (terminated, cut to capacity) and returns
// its length, 0 for nothing to say. It runs while the run is failing: it may
// allocate nothing and must not trap.
using FailureAftermath = std::size_t (*)(char* out, std::size_t capacity);
// The teller of what is left, once the run has begun its files; nullptr for none.
void setFailureAftermath(FailureAftermath aftermath);

// Tests only: an interceptor sees the report instead of the exit sequence and
// must not return (it throws or jumps). nullptr restores the real behaviour.
using FailureInterceptor = void (*)(const FailureReport& report);
void setFailureInterceptor(FailureInterceptor interceptor);

// Prepares the floating-point environment of the run. Called once before the
// computation starts; the computation itself runs inside runReportingTraps.
void setUpRunArithmetic();

// Runs body(context); a trap inside it abandons it there and ends the run with the
// MATH report of that fault, written here in ordinary code with the run's records
// and files as the trap left them. Precondition: setUpRunArithmetic has run, and
// whatever the report needs (open files, the step's explainer) lives outside body.
void runReportingTraps(void (*body)(void*), void* context);

// The same for any callable, called once.
template <class Body>
void reportingTraps(Body& body) {
  runReportingTraps([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

// The report of an arithmetic fault, as a trap of the run gives it, for arithmetic
// that tests its own operations where nothing traps. Never returns.
[[noreturn]] void reportArithmeticFault(platform::ArithmeticFault fault);

// pow(value, exponent) as the run takes squares: traps off while it runs, its own
// errors reported as the pow failures of the table.
double runPow(double value, double exponent);

// squares[i] = pow(values[i], 2.0) for i < count in one pass with the traps off.
// False, with the squares unspecified, when any call raised an error of the power
// routine: the caller then takes its squares one by one with runPow, so that the
// report comes at the node and step where it belongs and after any earlier trap.
bool squaresWithoutErrors(const double* values, std::size_t count, double* squares);

}  // namespace zandovir
