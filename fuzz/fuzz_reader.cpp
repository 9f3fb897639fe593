// Any bytes as the problem data file and as a plot script. The free-form reader
// must end every input with a value or one of its failures, never touch a
// byte outside its work area or its targets, never hang and never trap; and what
// it reads must not depend on how many bytes each system read hands out.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "outputs/outputs.h"
#include "run/problem_data_file.h"
#include "run/run_labels.h"
#include "textio/value_reader.h"

namespace zandovir::fuzz {
namespace {

struct Outcome {
  FailureCode failure = FailureCode::none;  // or the failure of the read that failed
  int reads = 0;    // read operations that completed
  ProblemData data;
  std::uint64_t position = 0;
};

bool sameData(const ProblemData& a, const ProblemData& b) {
  const double left[] = {a.length, a.leftTemperature, a.rightTemperature, a.conductivity, a.heatSource,
                         a.expansionCoefficient, a.youngsModulus, a.sectionArea};
  const double right[] = {b.length, b.leftTemperature, b.rightTemperature, b.conductivity, b.heatSource,
                          b.expansionCoefficient, b.youngsModulus, b.sectionArea};
  for (int i = 0; i < 8; ++i) {
    if (std::bit_cast<std::uint64_t>(left[i]) != std::bit_cast<std::uint64_t>(right[i])) return false;
  }
  return a.nodeCount == b.nodeCount && std::memcmp(a.title, b.title, sizeof a.title) == 0;
}

bool isReaderFailure(FailureCode failure) {
  return isValueReaderFailure(failure) || failure == FailureCode::readPastEnd;
}

// The failure readProblemData reports where a scan of the same bytes failed: the end
// of the data is told as which value is missing, or the quote left open.
bool sameDataFileFailure(FailureCode reported, FailureCode scanned) {
  if (scanned != FailureCode::readPastEnd) return reported == scanned;
  return reported == FailureCode::dataFileEndsBeforeValue || reported == FailureCode::dataFileEndsInQuotes;
}

// A read operation leaves the file at the start of a record: after an LF, or at the
// end of a last record that had none.
bool atRecordStart(const std::string& bytes, std::uint64_t position) {
  if (position == 0 || position == bytes.size()) return true;
  return position < bytes.size() && bytes[static_cast<std::size_t>(position) - 1] == '\n';
}

// The working file of the run-level operations; it outlives each report, after
// which the exit sequence closes it.
TextFile& workFile() {
  static TextFile file;
  return file;
}

// The ten read operations of the problem data file with the scan functions.
Outcome scanTen(const std::string& bytes, std::size_t chunk) {
  resetMemoryDisk();
  memoryDisk().files["dados.ent"] = bytes;
  memoryDisk().chunk = chunk;
  static TextFile file;
  bool alreadyOpen = false;
  require(tryOpenTextFile(file, "dados.ent", &alreadyOpen) == platform::SysError::none, "open dados.ent");
  Outcome outcome;
  // The title goes to a block of exactly its width, so a byte beyond it is caught.
  const std::unique_ptr<char[]> title(new char[100]());
  const platform::TrapsGuard traps(platform::Traps::on);
  // A parenthesised value continued on the next record takes that record end as a
  // blank and still counts it as the end of the record, so its read may stop inside
  // the next record. The title is the last value read, so nothing follows it; a number
  // refuses a parenthesised value, but not a null one ("(4\n*()": a repeat count, then
  // empty parentheses), so a number's read may stop inside a record only when it took
  // an opening parenthesis.
  std::uint64_t readStart = 0;
  auto tookParenthesis = [&](std::uint64_t end) {
    const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(readStart, bytes.size()));
    const std::size_t to = static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()));
    return bytes.find('(', from) < to;
  };
  auto step = [&](FailureCode failure, bool text = false) {
    if (outcome.failure != FailureCode::none) return;
    if (failure != FailureCode::none) {
      require(isReaderFailure(failure), "a failure the reader does not give");
      outcome.failure = failure;
      return;
    }
    ++outcome.reads;
    const std::uint64_t end = logicalPosition(file);
    require(text || atRecordStart(bytes, end) || tookParenthesis(end), "a read ended inside a record");
    readStart = end;
  };
  step(scanInteger(file, &outcome.data.nodeCount));
  double* reals[] = {&outcome.data.length,       &outcome.data.leftTemperature,      &outcome.data.rightTemperature,
                     &outcome.data.conductivity, &outcome.data.heatSource,           &outcome.data.expansionCoefficient,
                     &outcome.data.youngsModulus, &outcome.data.sectionArea};
  for (double* target : reals) {
    if (outcome.failure == FailureCode::none) step(scanReal(file, target));
  }
  if (outcome.failure == FailureCode::none) step(scanText(file, title.get(), 100), true);
  std::memcpy(outcome.data.title, title.get(), 100);
  outcome.position = logicalPosition(file);
  closeTextFile(file);
  return outcome;
}

// readProblemData itself: the same values, or the same failure, and the file unchanged.
void checkProblemData(const std::string& bytes, const Outcome& scanned) {
  resetMemoryDisk();
  memoryDisk().files["dados.ent"] = bytes;
  ProblemData data;
  FailureCode failure = FailureCode::none;
  try {
    const platform::TrapsGuard traps(platform::Traps::on);
    data = readProblemData(workFile());
  } catch (const Reported& report) {
    failure = report.code;
    require(report.letter == 'F' && report.kind == StatementKind::read, "a reader failure of kind READ");
  }
  closeLeftOpenFiles();
  require(memoryDisk().files["dados.ent"] == bytes, "the problem data file was changed");
  if (scanned.failure != FailureCode::none) {
    require(sameDataFileFailure(failure, scanned.failure), "readProblemData and the scans disagree on the failure");
    return;
  }
  const std::int32_t n = scanned.data.nodeCount;
  if (n == 2 || n <= 0) {
    require(failure == FailureCode::tooFewNodes, "a node count below 3 is refused");
    return;
  }
  require(failure == FailureCode::none, "readProblemData failed where the scans did not");
  require(sameData(data, scanned.data), "readProblemData and the scans disagree on the values");
}

// The records of bytes, as the reader sees them: every LF ends one, and a last
// record without LF counts too. Returns the offset just after record `count`, or
// SIZE_MAX when there are fewer records.
std::size_t afterRecords(const std::string& bytes, int count) {
  std::size_t at = 0;
  for (int record = 0; record < count; ++record) {
    if (at >= bytes.size()) return SIZE_MAX;
    const std::size_t lineFeed = bytes.find('\n', at);
    at = lineFeed == std::string::npos ? bytes.size() : lineFeed + 1;
  }
  return at;
}

// The plot script refresh: the user's six records kept byte for byte and the two
// new records after them, or the end-of-file failure and the script unchanged.
void checkPlotScript(const std::string& bytes, std::size_t chunk) {
  resetMemoryDisk();
  memoryDisk().files["T.gnu"] = bytes;
  memoryDisk().chunk = chunk;
  RunLabels labels{};
  assignField(labels.caseLabel, sizeof labels.caseLabel, "Caso (1/2/2024)", 15);
  FailureCode failure = FailureCode::none;
  try {
    const platform::TrapsGuard traps(platform::Traps::on);
    refreshPlotScript(workFile(), "T.gnu", labels);
  } catch (const Reported& report) {
    failure = report.code;
  }
  closeLeftOpenFiles();
  const std::string& after = memoryDisk().files["T.gnu"];
  const std::size_t kept = afterRecords(bytes, 6);
  if (kept == SIZE_MAX) {
    require(failure == FailureCode::plotScriptTooShort, "a script of fewer than six records is refused as too short");
    require(after == bytes, "a short script is left as it was");
    return;
  }
  require(failure == FailureCode::none, "a script of six records or more is refreshed");
  const std::string tail = "set title '" + std::string(labels.caseLabel, sizeof labels.caseLabel) + "\r\nreplot\r\n";
  const std::string user = bytes.substr(0, kept);
  // After a last record without LF the new records may start with a record end.
  const bool plain = after == user + tail;
  const bool withLineEnd = user.back() != '\n' && after == user + "\r\n" + tail;
  require(plain || withLineEnd, "the refreshed script is not the six user records and the two new ones");
}

}  // namespace
}  // namespace zandovir::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zandovir::fuzz::setUpFuzzing();
  zandovir::fuzz::useMemoryDisk();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zandovir::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Whole reads, then reads of a few bytes each, so that values and records run
  // across refills at every offset the input can reach.
  const std::size_t smallChunk = 1 + size % 7;
  const Outcome whole = scanTen(bytes, 0);
  const Outcome pieces = scanTen(bytes, smallChunk);
  require(whole.failure == pieces.failure && whole.reads == pieces.reads, "the failure depends on the read sizes");
  require(sameData(whole.data, pieces.data), "the values depend on the read sizes");
  require(whole.position == pieces.position, "the position depends on the read sizes");
  checkProblemData(bytes, whole);
  checkPlotScript(bytes, 0);
  checkPlotScript(bytes, smallChunk);
  return 0;
}
