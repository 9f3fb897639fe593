#include <cstdlib>
#include <cstring>
#include <new>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "textio/failure.h"
#include "textio/fixed_width.h"
#include "textio/record_writer.h"

namespace zandovir {
namespace {

// A script without its six user records: the report names it, says how many it has
// and where a whole one is to be found. The script stays as it was.
[[noreturn]] void failShortScript(const TextFile& script) {
  FailureDetail detail{script.name};
  detail.records = script.recordsTaken;
  reportFailure(script.created ? FailureCode::plotScriptCreatedEmpty : FailureCode::plotScriptTooShort, detail);
}

}  // namespace

void refreshPlotScript(TextFile& script, const char* fileName, const RunLabels& labels) {
  openTextFile(script, fileName);
  // The user's six records are only counted, never looked at.
  for (int record = 0; record < 6; ++record) {
    const IoStatus status = trySkipRecord(script);
    if (status == IoStatus::end) failShortScript(script);
    if (status == IoStatus::error) reportFailure(FailureCode::readFailed, FailureDetail{script.name, script.lastError});
  }
  const LayoutItem items[] = {LayoutItem::ofText(labels.caseLabel, sizeof labels.caseLabel)};
  writeWithLayout(script, kPlotTitleLayout, items);
  closeTextFile(script);
}

bool runCommand(std::string_view command) {
  const std::size_t kept = trimmedLength(command.data(), command.size());
  char* line = static_cast<char*>(::operator new(kept + 1, std::nothrow));
  if (line == nullptr) return false;
  std::memcpy(line, command.data(), kept);
  line[kept] = '\0';
  const int result = platform::runInterpreter(line);
  ::operator delete(line);
  return result != -1;
}

}  // namespace zandovir
