#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "outputs/outputs.h"
#include "outputs/program_layouts.h"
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

std::size_t plotTitleText(const char (&caseLabel)[112], char (&out)[kPlotTitleCapacity]) {
  std::size_t length = 0;
  for (const char c : caseLabel) {
    out[length++] = c;
    if (c == '\'') out[length++] = '\'';
  }
  return length;
}

void refreshPlotScript(TextFile& script, const char* fileName, const RunLabels& labels) {
  openTextFile(script, fileName);
  // The user's six records are only counted, never looked at.
  for (int record = 0; record < 6; ++record) {
    const IoStatus status = trySkipRecord(script);
    if (status == IoStatus::end) failShortScript(script);
    if (status == IoStatus::error) reportFailure(FailureCode::readFailed, FailureDetail{script.name, script.lastError});
  }
  char title[kPlotTitleCapacity];
  const LayoutItem items[] = {LayoutItem::ofText(title, plotTitleText(labels.caseLabel, title))};
  writeCompiled(script, kPlotTitleCompiled, items);
  closeTextFile(script);
}

int runCommand(std::string_view command) {
  const std::size_t kept = trimmedLength(command.data(), command.size());
  char* line = static_cast<char*>(::operator new(kept + 1, std::nothrow));
  if (line == nullptr) return -1;
  std::memcpy(line, command.data(), kept);
  line[kept] = '\0';
  const int result = platform::runInterpreter(line);
  ::operator delete(line);
  return result;
}

namespace {

// The drawing tool zandovir-draw, found as the viewers' adapters are; the command
// names it only when the shell finds it, so that a missing tool is told in one line
// of ours rather than in the shell's words. Status 127: no such tool.
constexpr char kFindDrawingTool[] = "command -v zandovir-draw >/dev/null 2>&1 || exit 127; exec zandovir-draw ";

// Folders and names come from the program itself (T.gnu, png): no quoting needed.
int runDrawingTool(const char* arguments) {
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%s%s", kFindDrawingTool, arguments);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof line) return -1;
  return runCommand(line);
}

}  // namespace

bool canDrawPlots(const char* format) {
  char arguments[64];
  std::snprintf(arguments, sizeof arguments, "--check %s", format);
  const int status = runDrawingTool(arguments);
  if (status == 127 || status < 0) {
    std::fprintf(stderr, "%s: zandovir-draw, which draws the pictures, is not installed beside the program\n",
                 platform::programName());
  }
  return status == 0;
}

bool drawPlotScript(const char* format, const char* script) {
  char arguments[256];
  std::snprintf(arguments, sizeof arguments, "%s %s", format, script);
  return runDrawingTool(arguments) == 0;
}

}  // namespace zandovir
