// What an arithmetic or storage failure of the solve tells the user beyond its code:
// the step it happened in and the values of the data file that led there.
#include <charconv>
#include <cmath>
#include <string_view>

#include "solver/fields.h"
#include "solver/shortest_real.h"
#include "solver/solve_case.h"
#include "solver/step_formulas.h"
#include "solver/traced_real.h"
#include "textio/bounded_text.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

// The case being solved, reached by the trap handler wherever the run fails; the
// solve of one case at a time is the program's only flow of control.
struct Watch {
  const ProblemData* data = nullptr;
  const DataOrigins* origins = nullptr;
  SolveStep step = SolveStep::none;
  std::int32_t nodeCount = 0;  // of the arrays being obtained
};
Watch gWatch;

const char* stepName(SolveStep step) {
  switch (step) {
    case SolveStep::none: return "";
    case SolveStep::arrays: return "in reserving the arrays";
    case SolveStep::grid: return "in the grid";
    case SolveStep::closedForm: return "in the closed form";
    case SolveStep::temperature: return "in the temperature";
    case SolveStep::displacement: return "in the displacement";
    case SolveStep::strain: return "in the strain";
    case SolveStep::stress: return "in the stress";
    case SolveStep::endForces: return "in the end forces";
  }
  return "";
}

double realValue(const ProblemData& data, DataValue value) {
  switch (value) {
    case DataValue::nodeCount: return static_cast<double>(data.nodeCount);
    case DataValue::length: return data.length;
    case DataValue::leftTemperature: return data.leftTemperature;
    case DataValue::rightTemperature: return data.rightTemperature;
    case DataValue::conductivity: return data.conductivity;
    case DataValue::heatSource: return data.heatSource;
    case DataValue::expansionCoefficient: return data.expansionCoefficient;
    case DataValue::youngsModulus: return data.youngsModulus;
    case DataValue::sectionArea: return data.sectionArea;
    case DataValue::title: return 0.0;
  }
  return 0.0;
}

// The value as the user wrote it, or as a number where the file is not known.
void addWritten(BoundedText& line, const ProblemData& data, const ValueOrigin& origin, DataValue value) {
  if (origin.writtenLength > 0) {
    line.add(std::string_view(origin.written, origin.writtenLength));
    return;
  }
  char digits[32];
#if defined(__cpp_lib_to_chars)
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, realValue(data, value));
  line.add(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
#else
  line.add(std::string_view(digits, formatShortestReal(realValue(data, value), digits)));
#endif
}

// "(line 5 of dados.ent)", with the whole line where a comma ended the value: most
// often a decimal comma.
void addWhere(BoundedText& line, const ValueOrigin& origin, const char* fileName) {
  if (origin.line == 0) return;
  line.add(" (line ");
  line.add(origin.line);
  line.add(" of ");
  line.add(fileName);
  if (origin.lineTextLength > 0) {
    line.add(", which reads \"");
    line.add(std::string_view(origin.lineText, origin.lineTextLength));
    line.add("\"; a comma ends a value, so write a decimal point");
  }
  line.add(")");
}

// "the thermal conductivity k is 0 (line 5 of dados.ent)".
void addValue(BoundedText& line, const ProblemData& data, const DataOrigins& origins, DataValue value) {
  const ValueOrigin& origin = origins.of(value);
  line.add("the ");
  line.add(dataValueName(value));
  line.add(" is ");
  addWritten(line, data, origin, value);
  addWhere(line, origin, origins.fileName);
}

// The values a step computes with, for telling which of them overflowed.
struct StepInputs {
  const DataValue* values;
  std::size_t count;
};

// Declared beside the formulas (step_formulas.h).
template <std::size_t N>
StepInputs inputsOf(const DataValue (&values)[N]) {
  return {values, N};
}

StepInputs stepInputs(SolveStep step) {
  switch (step) {
    case SolveStep::grid: return inputsOf(stepValues::kGrid);
    case SolveStep::temperature: return inputsOf(stepValues::kTemperature);
    case SolveStep::displacement:
    case SolveStep::strain: return inputsOf(stepValues::kDisplacement);
    case SolveStep::stress: return inputsOf(stepValues::kStress);
    default: return inputsOf(stepValues::kAll);
  }
}

// How far a value's size is from 1, in powers of ten; 0 for zero.
double sizeFromOne(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  return std::fabs(std::log10(std::fabs(value)));
}

// The inputs of a step whose size is extreme (a hundred powers of ten from 1), or
// else the single one furthest from 1: where an overflow comes from.
void addSizes(BoundedText& line, const ProblemData& data, const DataOrigins& origins, SolveStep step) {
  const StepInputs inputs = stepInputs(step);
  bool any = false;
  for (std::size_t i = 0; i < inputs.count; ++i) {
    if (sizeFromOne(realValue(data, inputs.values[i])) < 100.0) continue;
    line.add(any ? " and " : "");
    addValue(line, data, origins, inputs.values[i]);
    any = true;
  }
  if (any) return;
  std::size_t furthest = 0;
  for (std::size_t i = 1; i < inputs.count; ++i) {
    if (sizeFromOne(realValue(data, inputs.values[i])) > sizeFromOne(realValue(data, inputs.values[furthest]))) {
      furthest = i;
    }
  }
  addValue(line, data, origins, inputs.values[furthest]);
}

bool isOverflow(FailureCode code) {
  return code == FailureCode::mathOverflow || code == FailureCode::powOverflow;
}

// The step's formulas that divide by the case's values, evaluated traced.
void evaluateTraced(SolveStep step, const BarInputs<TracedReal>& in) {
  beginTracing();
  if (step == SolveStep::grid) static_cast<void>(gridSpacing(in));
  if (step == SolveStep::closedForm) static_cast<void>(closedFormConstants(in));
}

// The zero values that end the grid or the closed form, into named (room for four):
// the step's own formulas find the first division the traps end it at. Returns how
// many there are, 0 when no zero of the case explains the failure.
std::size_t zeroCauses(SolveStep step, FailureCode code, const ProblemData& data, DataValue* named) {
  if (step != SolveStep::grid && step != SolveStep::closedForm) return 0;
  const BarInputs<TracedReal> in = tracedInputs(data);
  evaluateTraced(step, in);
  const TracedFault& fault = firstTracedFault();
  return zeroCausesOfFault(fault, code, in, named);
}

// The values named, joined by "and"; a node count of 1 says what a grid needs.
void addZeros(BoundedText& line, const DataValue* named, std::size_t count, const ProblemData& data,
              const DataOrigins& origins) {
  for (std::size_t i = 0; i < count; ++i) {
    line.add(i == 0 ? "" : " and ");
    addValue(line, data, origins, named[i]);
  }
  if (named[0] == DataValue::nodeCount) line.add("; a grid needs at least 3 points");
}

// "2000000000 grid points (line 1 of dados.ent) need 240.0 GB of memory": the arrays
// of `nodeCount` nodes, the file's count or a study's grid.
void addStorage(BoundedText& line, std::int32_t nodeCount, const ProblemData& data, const DataOrigins& origins) {
  line.add(static_cast<std::uint64_t>(nodeCount > 0 ? nodeCount : 0));
  line.add(" grid points");
  if (nodeCount == data.nodeCount) addWhere(line, origins.of(DataValue::nodeCount), origins.fileName);
  const std::uint64_t tenths = (runStorageBytes(nodeCount) + 50'000'000) / 100'000'000;
  line.add(" need ");
  line.add(tenths / 10);
  line.add(".");
  line.add(tenths % 10);
  line.add(" GB of memory; fewer grid points need proportionally less");
}

// The cause line of a failure in the watched step: the step, then which values led
// there where that can be told.
std::size_t explainWatched(FailureCode code, char* out, std::size_t capacity) {
  if (gWatch.data == nullptr || gWatch.step == SolveStep::none || capacity == 0) return 0;
  const ProblemData& data = *gWatch.data;
  const DataOrigins& origins = *gWatch.origins;
  BoundedText line(out, capacity);
  line.add(stepName(gWatch.step));
  if (code == FailureCode::storageExhausted) {
    line.add(": ");
    addStorage(line, gWatch.nodeCount, data, origins);
    return line.length;
  }
  DataValue named[4];
  if (const std::size_t zeros = zeroCauses(gWatch.step, code, data, named); zeros > 0) {
    line.add(": ");
    addZeros(line, named, zeros, data, origins);
  } else if (isOverflow(code)) {
    line.add(": a result is too large for a real number; ");
    addSizes(line, data, origins, gWatch.step);
  }
  return line.length;
}

}  // namespace

void watchSolve(const ProblemData& data, const DataOrigins& origins) {
  gWatch = Watch{&data, &origins, SolveStep::none, data.nodeCount};
  setFailureExplainer(explainWatched);
}

void endSolveWatch() {
  setFailureExplainer(nullptr);
  gWatch = Watch{};
}

void enterSolveStep(SolveStep step) { gWatch.step = step; }

void enterArraysStep(std::int32_t nodeCount) {
  gWatch.step = SolveStep::arrays;
  gWatch.nodeCount = nodeCount;
}

std::size_t meaninglessValueWarning(DataValue value, const ProblemData& data, const DataOrigins& origins, char* out,
                                    std::size_t capacity) {
  const double v = realValue(data, value);
  const char* why = nullptr;
  switch (value) {
    case DataValue::length: why = v < 0.0 ? "; a bar's length is not negative" : nullptr; break;
    case DataValue::conductivity: why = v < 0.0 ? "; a conductivity is not negative" : nullptr; break;
    case DataValue::youngsModulus: why = v <= 0.0 ? "; a Young's modulus is positive" : nullptr; break;
    case DataValue::sectionArea: why = v <= 0.0 ? "; a cross-section area is positive" : nullptr; break;
    default: break;
  }
  if (why == nullptr || capacity == 0) return 0;
  BoundedText line(out, capacity);
  line.add("warning: ");
  addValue(line, data, origins, value);
  line.add(why);
  line.add(", so the results describe no real bar; the run goes on");
  return line.length;
}

}  // namespace zandovir
