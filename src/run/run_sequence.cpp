#include "run/run_sequence.h"

#include <string_view>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/run_labels.h"
#include "run/value_reader.h"
#include "solver/fields.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

// The records of one run and its two files: the report, open from its header to the
// end forces, and the working file of the step at hand. Nothing outlives the run; a
// failure ends the process inside a step, with these still in place.
struct Run {
  ProblemData data;
  RunLabels labels;
  SolutionFields fields;
  TridiagonalSystem system;
  TextFile report;
  TextFile work;
};

constexpr std::string_view kEditDataCommand = "notepad dados.ent";
constexpr std::string_view kShowReportCommand = "notepad saida.txt";

// Table, then plot script and gnuplot, for one field.
void fieldStage(Run& run, Field field, const char* table, const char* script, std::string_view command,
                const double* closedForm, const double* numerical) {
  writeResultTable(run.work, table, run.report, field, run.data.nodeCount, run.fields.x, closedForm,
                   numerical);
  refreshPlotScript(run.work, script, run.labels);
  const bool launched = runCommand(command);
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
  data = readProblemData(run.work);                                                // 4
  buildCaseLabel(run.labels, data.title);                                          // 5
  openReport(run.report, run.labels);                                              // 6
  createFields(data.nodeCount, fields, run.system);                                // 7
  buildGrid(data, fields);                                                         // 8
  computeClosedForm(data, fields);                                                 // 9
  buildThermalSystem(data, fields, run.system);                                    // 10
  solveTridiagonal(data.nodeCount, run.system, fields.tNumeric);
  fieldStage(run, Field::temperature, "T.dat", "T.gnu", "wgnuplot T.gnu",          // 11
             fields.tAnalytic, fields.tNumeric);
  buildMechanicalSystem(data, fields, run.system);                                 // 12
  solveTridiagonal(data.nodeCount, run.system, fields.uNumeric);
  fieldStage(run, Field::displacement, "u.dat", "u.gnu", "wgnuplot u.gnu",         // 13
             fields.uAnalytic, fields.uNumeric);
  computeStrain(data, fields);                                                     // 14
  fieldStage(run, Field::strain, "e.dat", "e.gnu", "wgnuplot e.gnu",               // 15
             fields.eAnalytic, fields.eNumeric);
  computeStress(data, fields);                                                     // 16
  fieldStage(run, Field::stress, "s.dat", "s.gnu", "wgnuplot s.gnu",               // 17
             fields.sAnalytic, fields.sNumeric);
  computeNumericForces(data, fields);                                              // 18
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

int runProgram() {
  platform::setStatus("Running");
  setUpRunArithmetic();
  Run run;
  runSteps(run);
  // The arrays live to the end of the run; a failure ends the process with them.
  releaseFields(run.fields, run.system);
  platform::suspendTraps(true);
  platform::setStatus("Finished");
  return 0;                                                                        // 22
}

}  // namespace zandovir
