#include "run/run_sequence.h"

#include <cstdio>
#include <string_view>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/problem_data_file.h"
#include "run/run_files.h"
#include "run/run_labels.h"
#include "solver/fields.h"
#include "solver/solve_case.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

// The run's steps, named once, in their fixed order:
//    1  caption "ZANDOVIR"                 12  mechanical system and its solve
//    2  run stamp                          13  u: table, report rows, plot
//    3  the editor on dados.ent            14  strain
//    4  the ten values (and their notices) 15  e: table, report rows, plot
//    5  case label                         16  stress
//    6  report header                      17  s: table, report rows, plot
//    7  the arrays                         18  numerical end forces
//    8  grid                               19  end forces in the report, report closed
//    9  closed form                        20  the editor on the report
//   10  thermal system and its solve       21  exit mode: close without asking
//   11  T: table, report rows, plot        22  return 0
// Steps 8 to 18 are the solver's solveCase; the plots are the field stages. A run
// for scripts (--batch) launches no editor and no viewer; --plots draws each plot
// script after its viewer. Between steps 5 and 6 the run looks at the files it will
// write (--strict ends it there when it has given a warning).

// The records of one run and its two files: the report, open from its header to the
// end forces, and the working file of the step at hand. Nothing outlives the run; a
// failure ends the process inside a step, with these still in place.
struct Run {
  RunOptions options;
  ProblemData data;
  DataOrigins origins;
  RunLabels labels;
  RunArrays arrays;  // the fields and the system, in one block released with the run
  TextFile report;
  TextFile work;
  int picturesMissing = 0;  // drawings asked for (--plots) that gnuplot refused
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

// An editor or a viewer; a run for scripts launches none. Whether it ran is stored,
// never tested: a viewer that cannot start is not a failure of the run. The time
// spent waiting for it is no time the run worked.
void launchViewer(const Run& run, std::string_view command) {
  if (run.options.batch) return;
  pauseProgressClock();
  const int status = runCommand(command);
  static_cast<void>(status);
  resumeProgressClock();
}

// Table, then plot script, viewer and picture, for one field.
void fieldStage(Run& run, const FieldResult& result) {
  const StageFiles& files = kStageFiles[static_cast<int>(result.field)];
  const RunFile table = static_cast<RunFile>(static_cast<int>(RunFile::temperature) + static_cast<int>(result.field));
  beginRunFile(table);
  writeResultTable(run.work, files.table, run.report, result.field, result.x, result.closedForm,
                   result.numerical);
  endRunFile(table);
  platform::showProgress("");
  refreshPlotScript(run.work, files.script, run.labels);
  launchViewer(run, files.command);
  if (run.options.plots != PlotFormat::none && !drawPlotScript(plotFormatName(run.options.plots), files.script)) {
    ++run.picturesMissing;
  }
}

// Steps 3 to 5: the case as the user left it, and what there is to tell about it.
void readCase(Run& run) {
  launchViewer(run, kEditDataCommand);                                             // 3
  run.data = readProblemData(run.work, run.origins);                               // 4
  tellAboutCase(run.data, run.origins);
  watchSolve(run.data, run.origins);
  buildCaseLabel(run.labels, run.data.title);                                      // 5
}

// Before the first write: what the files will be, and --strict's refusal of a run
// that has given a warning. True to go on.
bool readyToWrite(const Run& run) {
  surveyRunFiles(run.data.nodeCount);
  return !strictStops(run.options);
}

// Why --strict stopped the run, after its warnings.
void refuseRunForWarnings(int warnings) {
  std::fprintf(stderr, "%s: --strict: the run stops for the warning%s above; no file was written\n",
               platform::programName(), warnings == 1 ? "" : "s");
}

// Steps 1 to 21; false when --strict refused the case.
bool runSteps(Run& run) {
  const bool captionSet = platform::setCaption("ZANDOVIR");                       // 1
  static_cast<void>(captionSet);
  buildRunStamp(run.labels);                                                       // 2
  readCase(run);                                                                   // 3 to 5
  if (!readyToWrite(run)) return false;
  tellWhatFailuresLeave();
  watchTableProgress();
  beginRunFile(RunFile::report);
  openReport(run.report, run.labels);                                              // 6
  createFields(run.data.nodeCount, run.arrays);                                    // 7
  solveCase(run.data, run.arrays.fields, run.arrays.system,                        // 8 to 18
            [&run](const FieldResult& result) { fieldStage(run, result); });
  finishReport(run.report, run.arrays.fields);                                     // 19
  endRunFile(RunFile::report);
  // The viewer's command goes through a 70-character field, trailing blanks and all.
  char reportViewerCommand[70];                                                    // 20
  assignField(reportViewerCommand, sizeof reportViewerCommand, kShowReportCommand.data(),
              kShowReportCommand.size());
  launchViewer(run, {reportViewerCommand, sizeof reportViewerCommand});
  const bool modeSet = platform::requestExitMode(2);                              // 21
  static_cast<void>(modeSet);
  return true;
}

// The run, once started (the arithmetic set up): steps 1 to 22.
int runBody(const RunOptions& options) {
  Run run;
  run.options = options;
  // A trap in the steps ends the run here, with the run's records and files in place.
  bool completed = false;
  auto steps = [&run, &completed] { completed = runSteps(run); };
  reportingTraps(steps);
  if (!completed) return kStrictRefusal;
  // The arrays live to the end of the run (they go with it); a failure ends the
  // process with them.
  endSolveWatch();
  platform::suspendTraps(true);
  platform::repeatNotices();
  platform::setStatus("Finished");
  if (run.picturesMissing > 0) {
    std::fprintf(stderr, "%s: the run is complete, but %d of the 4 pictures could not be drawn (see above)\n",
                 platform::programName(), run.picturesMissing);
    return kPicturesMissing;
  }
  return 0;                                                                        // 22
}

}  // namespace

ProgramStart zandovirProgram() {
  ProgramStart program;
  program.name = "zandovir";
  program.help = helpText();
  program.version = versionText();
  program.readyStatus = "Running";
  program.body = runBody;
  program.strictRefusal = refuseRunForWarnings;
  return program;
}

int runProgram(const RunOptions& options) { return startProgram(zandovirProgram(), options); }

int runProgram() { return runProgram(RunOptions{}); }

}  // namespace zandovir
