#include "textio/failure.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/platform.h"
#include "textio/bounded_text.h"
#include "textio/shown_text.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

// Process-wide by nature: the reports and the exit sequence reach them from
// wherever the run failed.
FailureInterceptor gInterceptor = nullptr;
FailureExplainer gExplainer = nullptr;
FailureAftermath gAftermath = nullptr;
// 0: running; 1: a report is being shown or the exit sequence is under way.
std::atomic<int> gEnding{0};

const char* heading(StatementKind kind) {
  switch (kind) {
    case StatementKind::open: return ": OPEN(";
    case StatementKind::close: return ": CLOSE(";
    case StatementKind::read: return ": READ(";
    case StatementKind::write: return ": WRITE(";
    case StatementKind::math: return ": MATH\r\n- ";
    case StatementKind::none: return "\r\n- ";
  }
  return "\r\n- ";
}

bool isFileFamily(StatementKind kind) {
  return kind == StatementKind::open || kind == StatementKind::close ||
         kind == StatementKind::read || kind == StatementKind::write;
}

// Appends a value as written, so that the report stays one printable line: shown
// as every text of a case is (appendShownBytes), a long value cut after
// kShownValueBytes bytes with "..." after it.
void appendShownValue(const FailureDetail& detail, BoundedText& text) {
  const std::size_t shown = detail.valueLength < kShownValueBytes ? detail.valueLength : kShownValueBytes;
  if (detail.value != nullptr) appendShownBytes(text, std::string_view(detail.value, shown));
  if (detail.valueLength > shown) text.add("...");
}

// Appends the value of one placeholder (its name without braces); false when the
// name is none of FailureDetail's.
bool appendPlaceholder(std::string_view name, const FailureDetail& detail, BoundedText& text) {
  if (name == "file") {
    text.add(detail.file != nullptr ? detail.file : "");
  } else if (name == "reason") {
    text.add(platform::describe(detail.reason));
  } else if (name == "bytes") {
    text.add(detail.bytes);
  } else if (name == "line") {
    text.add(detail.line);
  } else if (name == "records") {
    text.add(detail.records);
  } else if (name == "ordinal") {
    text.add(static_cast<std::uint64_t>(detail.ordinal));
  } else if (name == "quantity") {
    text.add(detail.quantity != nullptr ? detail.quantity : "");
  } else if (name == "value") {
    appendShownValue(detail, text);
  } else {
    return false;
  }
  return true;
}

// The report of a file whose buffer could not be written at exit: shown, not ended.
void showCloseFailure(const TextFile& file, platform::SysError error) {
  const FailureCode code = closeWriteFailure(error);
  const FailureEntry& entry = failureEntry(code);
  char message[1024];
  char text[2048];
  composeFailureMessage(code, FailureDetail{file.name, error}, message, sizeof message);
  composeFailureText(FailureReport{entry.letter, entry.number, entry.kind, message, nullptr, code}, text, sizeof text);
  platform::showFailureBox("run-time error ", text);
}

FailureCode arithmeticFailure(platform::ArithmeticFault fault) {
  switch (fault) {
    case platform::ArithmeticFault::invalid: return FailureCode::mathInvalid;
    case platform::ArithmeticFault::divideByZero: return FailureCode::mathDivideByZero;
    case platform::ArithmeticFault::overflow: return FailureCode::mathOverflow;
    case platform::ArithmeticFault::squareRoot: return FailureCode::mathSquareRoot;
    case platform::ArithmeticFault::stackOverflow: return FailureCode::mathStackOverflow;
    case platform::ArithmeticFault::stackUnderflow: return FailureCode::mathStackUnderflow;
  }
  return FailureCode::mathInvalid;
}

FailureCode powFailure(platform::PowError error) {
  switch (error) {
    case platform::PowError::none: return FailureCode::none;
    case platform::PowError::domain: return FailureCode::powDomain;
    case platform::PowError::singularity: return FailureCode::powSingularity;
    case platform::PowError::overflow: return FailureCode::powOverflow;
    case platform::PowError::underflow: return FailureCode::powUnderflow;
  }
  return FailureCode::powDomain;
}

}  // namespace

std::size_t composeFailureMessage(FailureCode code, const FailureDetail& detail, char* out,
                                  std::size_t capacity) {
  if (capacity == 0) return 0;
  BoundedText text(out, capacity);
  std::string_view rest = failureEntry(code).message;
  while (!rest.empty()) {
    const std::size_t open = rest.find('{');
    const std::size_t close = open == std::string_view::npos ? open : rest.find('}', open);
    if (close == std::string_view::npos) {
      text.add(rest);
      break;
    }
    text.add(rest.substr(0, open));
    const std::string_view name = rest.substr(open + 1, close - open - 1);
    if (!appendPlaceholder(name, detail, text)) text.add(rest.substr(open, close - open + 1));
    rest.remove_prefix(close + 1);
  }
  if (detail.note != nullptr && detail.note[0] != '\0') {
    text.add("; ");
    text.add(detail.note);
  }
  return text.length;
}

std::size_t composeFailureText(const FailureReport& report, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  BoundedText text(out, capacity);
  char code[6] = {report.letter, '0', '0', '0', '0', '\0'};
  int number = report.number;
  for (int i = 4; i >= 1; --i) {
    code[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  text.add(code);
  text.add(heading(report.kind));
  if (isFileFamily(report.kind)) text.add(") - ");
  text.add(report.message != nullptr ? report.message : "");
  for (const char* line : {report.cause, report.left}) {
    if (line == nullptr || line[0] == '\0') continue;
    text.add("\r\n");
    text.add(line);
  }
  return text.length;
}

FailureCode closeWriteFailure(platform::SysError error) {
  // A file-size limit is a full medium for that file.
  return (error == platform::SysError::diskFull || error == platform::SysError::sizeLimit)
             ? FailureCode::closeWriteDiskFull
             : FailureCode::closeWriteFailed;
}

void setFailureInterceptor(FailureInterceptor interceptor) { gInterceptor = interceptor; }

void setFailureExplainer(FailureExplainer explainer) { gExplainer = explainer; }

void setFailureAftermath(FailureAftermath aftermath) { gAftermath = aftermath; }

void reportFailure(FailureCode code, const FailureDetail& detail) {
  // Reports are written in the run's ordinary code, never from the trap handler.
  assert(!platform::inTrapHandler());
  // Nothing after the failure may trap again, whatever state the run was in.
  platform::suspendTraps(true);
  const FailureEntry& entry = failureEntry(code);
  char message[1024];
  composeFailureMessage(code, detail, message, sizeof message);
  // Only arithmetic and storage failures need telling which values led there; the
  // others name their file, line and value already.
  char cause[512] = {};
  const bool explained = gExplainer != nullptr && (entry.kind == StatementKind::math || entry.kind == StatementKind::none);
  if (explained) gExplainer(code, cause, sizeof cause);
  char left[512] = {};
  const bool told = gAftermath != nullptr && gAftermath(left, sizeof left) > 0;
  const FailureReport report{entry.letter, entry.number, entry.kind, message, explained ? cause : nullptr, code,
                             told ? left : nullptr};
  if (gInterceptor != nullptr) {
    gInterceptor(report);
  }
  char text[2048];
  composeFailureText(report, text, sizeof text);
  const bool alreadyEnding = gEnding.exchange(1) != 0;
  // The run's notices once more, so that the report is the last thing shown.
  if (!alreadyEnding) platform::repeatNotices();
  platform::showFailureBox("run-time error ", text);
  if (alreadyEnding) {
    // A failure while the run is already ending: the ending in progress goes on.
    platform::terminateProcess(1);
  }
  platform::exitPrompt(platform::programName(), "Program Terminated with exit code 1\nExit Window?");
  closeAllTextFilesAtExit();
  platform::terminateProcess(1);
}

void closeAllTextFilesAtExit() {
  // Each file stays in the table until its bytes are out, for an interruption that
  // comes meanwhile (writeOutOpenFilesNow).
  while (TextFile* file = firstOpenFile()) {
    const platform::SysError error = tryFlush(*file);
    // The exit is already under way: show the box, then go on closing.
    if (error != platform::SysError::none) showCloseFailure(*file, error);
    tryCloseTextFile(*file);
  }
}

void setUpRunArithmetic() { platform::setUpArithmetic(); }

void runReportingTraps(void (*body)(void*), void* context) {
  platform::ArithmeticFault fault = platform::ArithmeticFault::invalid;
  if (platform::runUntilTrap(body, context, &fault)) reportFailure(arithmeticFailure(fault));
}

void reportArithmeticFault(platform::ArithmeticFault fault) { reportFailure(arithmeticFailure(fault)); }

double runPow(double value, double exponent) {
  platform::PowError error = platform::PowError::none;
  const double result = platform::guardedPow(value, exponent, &error);
  if (error != platform::PowError::none) reportFailure(powFailure(error));
  return result;
}

bool squaresWithoutErrors(const double* values, std::size_t count, double* squares) {
  return platform::guardedPowEach(values, 2.0, squares, count);
}

}  // namespace zandovir
