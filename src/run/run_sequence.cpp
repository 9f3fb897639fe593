#include "run/run_sequence.h"

#include <cstdio>
#include <string_view>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/run_labels.h"
#include "run/problem_data_file.h"
#include "solver/fields.h"
#include "solver/solve_case.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

// The records of one run and its two files: the report, open from its header to the
// end forces, and the working file of the step at hand. Nothing outlives the run; a
// failure ends the process inside a step, with these still in place.
struct Run {
  ProblemData data;
  DataOrigins origins;
  RunLabels labels;
  SolutionFields fields;
  TridiagonalSystem system;
  TextFile report;
  TextFile work;
};

constexpr std::string_view kEditDataCommand = "notepad dados.ent";
constexpr std::string_view kShowReportCommand = "notepad saida.txt";

// The table, plot script and viewer command of each field, in the order of Field.
struct StageFiles {
  const char* table;
  const char* script;
  std::string_view command;
};
constexpr StageFiles kStageFiles[] = {
    {"T.dat", "T.gnu", "wgnuplot T.gnu"},
    {"u.dat", "u.gnu", "wgnuplot u.gnu"},
    {"e.dat", "e.gnu", "wgnuplot e.gnu"},
    {"s.dat", "s.gnu", "wgnuplot s.gnu"},
};

// Table, then plot script and gnuplot, for one field. Context: the Run.
void fieldStage(Field field, const double* closedForm, const double* numerical, void* context) {
  Run& run = *static_cast<Run*>(context);
  const StageFiles& files = kStageFiles[static_cast<int>(field)];
  writeResultTable(run.work, files.table, run.report, field, run.data.nodeCount, run.fields.x, closedForm,
                   numerical);
  refreshPlotScript(run.work, files.script, run.labels);
  const bool launched = runCommand(files.command);
  static_cast<void>(launched);  // stored, never tested
}

// Steps 1 to 22 of the run, in their fixed order.
void runSteps(Run& run) {
  ProblemData& data = run.data;
  SolutionFields& fields = run.fields;
  const bool captionSet = platform::setCaption("ZANDOVIR");                       // 1
  static_cast<void>(captionSet);
  buildRunStamp(run.labels);                                                       // 2
  const bool editorRan = runCommand(kEditDataCommand);                             // 3
  static_cast<void>(editorRan);
  data = readProblemData(run.work, run.origins);                                   // 4
  tellAboutCase(data, run.origins);
  watchSolve(data, run.origins);
  buildCaseLabel(run.labels, data.title);                                          // 5
  openReport(run.report, run.labels);                                              // 6
  createFields(data.nodeCount, fields, run.system);                                // 7
  solveCase(data, fields, run.system, fieldStage, &run);                           // 8 to 18
  finishReport(run.report, fields);                                                // 19
  // The viewer's command goes through a 70-character field, trailing blanks and all.
  char reportViewerCommand[70];                                                    // 20
  assignField(reportViewerCommand, sizeof reportViewerCommand, kShowReportCommand.data(),
              kShowReportCommand.size());
  const bool viewerRan = runCommand({reportViewerCommand, sizeof reportViewerCommand});
  static_cast<void>(viewerRan);
  const bool modeSet = platform::requestExitMode(2);                              // 21
  static_cast<void>(modeSet);
}

}  // namespace

void tellAboutCase(const ProblemData& data, const DataOrigins& origins) {
  char text[512];
  if (origins.firstLineNotRead != 0) {
    std::snprintf(text, sizeof text,
                  "%s: line %llu was not read: the ten values end with the title on line %llu, so a line was "
                  "probably added above it",
                  origins.fileName, static_cast<unsigned long long>(origins.firstLineNotRead),
                  static_cast<unsigned long long>(origins.of(DataValue::title).line));
    platform::showNotice(text);
  }
  for (const DataValue value : {DataValue::length, DataValue::conductivity, DataValue::youngsModulus,
                                DataValue::sectionArea}) {
    if (meaninglessValueWarning(value, data, origins, text, sizeof text) > 0) platform::showNotice(text);
  }
}

int runProgram() {
  // Before any file is opened: standard descriptors, file-size limit, interruptions.
  platform::guardProcess(writeOutOpenFilesNow);
  platform::setStatus("Running");
  setUpRunArithmetic();
  Run run;
  runSteps(run);
  // The arrays live to the end of the run; a failure ends the process with them.
  endSolveWatch();
  releaseFields(run.fields, run.system);
  platform::suspendTraps(true);
  platform::setStatus("Finished");
  return 0;                                                                        // 22
}

}  // namespace zandovir
