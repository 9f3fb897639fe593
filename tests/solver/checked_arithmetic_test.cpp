// The checked arithmetic (CheckedReal, the web build's) against the traps (double,
// the native build's) on every arithmetic failure of the suite: each case is solved
// both ways, the traps in a child process, and must end with the same report, cause
// line included, after the same fields. And the cause line follows the formulas: a
// step regrouped names the values of its own failing operation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "solver/fields.h"
#include "solver/solve_case.h"
#include "solver/step_formulas.h"
#include "solver/traced_real.h"
#include "support/arithmetic_cases.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

using test::ArithmeticCase;

ProblemData dataOf(const ArithmeticCase& c) {
  ProblemData data;
  data.nodeCount = c.n;
  data.length = c.length;
  data.leftTemperature = c.tl;
  data.rightTemperature = c.tr;
  data.conductivity = c.k;
  data.heatSource = c.q;
  data.expansionCoefficient = c.alpha;
  data.youngsModulus = c.modulus;
  data.sectionArea = c.area;
  return data;
}

// What a solve ended with: the fields completed, then the box's text ("" for none).
struct Ending {
  std::string fields;
  std::string box;
};

// Solves the case with Real; each completed field and the report go to `sink`.
template <class Real, class Sink>
void solveWith(const ProblemData& data, Sink&& sink) {
  static DataOrigins origins;
  RunArrays arrays;
  createFields(data.nodeCount, arrays);
  watchSolve(data, origins);
  solveCase<Real>(data, arrays.fields, arrays.system, [&](const FieldResult& r) { sink(static_cast<int>(r.field)); });
  endSolveWatch();
}

int gReportPipe = -1;

// In the child: the box goes down the pipe, and the child ends as the run would.
void sendReport(const FailureReport& report) {
  char text[2048];
  const std::size_t length = composeFailureText(report, text, sizeof text);
  const char mark = '|';
  static_cast<void>(write(gReportPipe, &mark, 1));
  static_cast<void>(write(gReportPipe, text, length));
  _exit(1);
}

// The traps: a child process with the run's arithmetic set up.
Ending solveUnderTraps(const ProblemData& data) {
  int ends[2];
  if (pipe(ends) != 0) return {"pipe", ""};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    gReportPipe = ends[1];
    setUpRunArithmetic();
    setFailureInterceptor(sendReport);
    auto solve = [&data] {
      solveWith<double>(data, [](int field) {
        const char name = static_cast<char>('0' + field);
        static_cast<void>(write(gReportPipe, &name, 1));
      });
    };
    reportingTraps(solve);
    _exit(0);
  }
  close(ends[1]);
  std::string bytes;
  char buffer[512];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const std::size_t mark = bytes.find('|');
  if (mark == std::string::npos) return {bytes, ""};
  return {bytes.substr(0, mark), bytes.substr(mark + 1)};
}

// The box's text of a report, thrown where the run would end.
struct ThrownBox {
  std::string text;
};
[[noreturn]] void throwBox(const FailureReport& report) {
  char text[2048];
  throw ThrownBox{std::string(text, composeFailureText(report, text, sizeof text))};
}

// The checked arithmetic, here without traps; the report is caught as it is made.
Ending solveChecked(const ProblemData& data) {
  Ending ending;
  setFailureInterceptor(throwBox);
  try {
    solveWith<CheckedReal>(data, [&](int field) { ending.fields += static_cast<char>('0' + field); });
  } catch (const ThrownBox& box) {
    ending.box = box.text;
  }
  setFailureInterceptor(nullptr);
  endSolveWatch();
  return ending;
}

class CheckedAgainstTraps : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(CheckedAgainstTraps, SameReportAfterTheSameFields) {
  const ProblemData data = dataOf(GetParam());
  const Ending trapped = solveUnderTraps(data);
  const Ending checked = solveChecked(data);
  EXPECT_NE(trapped.box, "") << "every case of this table fails";
  EXPECT_EQ(trapped.box, checked.box);
  EXPECT_EQ(trapped.fields, checked.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedAgainstTraps, ::testing::ValuesIn(test::arithmeticCases()),
    [](const ::testing::TestParamInfo<ArithmeticCase>& info) { return std::string(info.param.name); });

// The names behind the first fault of a formula evaluated traced.
std::vector<DataValue> namesOf(FailureCode code, const BarInputs<TracedReal>& in) {
  DataValue named[4];
  const std::size_t count = zeroCausesOfFault(firstTracedFault(), code, in, named);
  return {named, named + count};
}

// The closed form's slope as a step writes it, and regrouped: the cause follows.
TEST(CauseLine, FollowsTheFormulaAsGrouped) {
  using D = DataValue;
  ProblemData data = dataOf(ArithmeticCase{"", 11, 0, 20, 20, 45, 0, 1.2e-5, 2e11, 1e-4});
  const BarInputs<TracedReal> in = tracedInputs(data);
  beginTracing();
  static_cast<void>(closedFormConstants(in));
  EXPECT_EQ(namesOf(FailureCode::mathInvalid, in), (std::vector<D>{D::length, D::leftTemperature, D::rightTemperature}))
      << "(TR - TL) / L with L = 0 and TL = TR: 0/0";
  // The slope regrouped as TR / L - TL / L: 20 / 0 divides by zero first, and only L
  // is behind it.
  beginTracing();
  static_cast<void>((in.tr / in.length) - (in.tl / in.length));
  EXPECT_EQ(namesOf(FailureCode::mathDivideByZero, in), (std::vector<D>{D::length}));
  // The source term regrouped as Q * (L / (k * 2)) with k = 0 and L = 1: 1 / 0 names k
  // alone, where (Q * L) / (k * 2) with Q = 0 is 0/0 and names k and Q.
  data.length = 1;
  data.conductivity = 0;
  const BarInputs<TracedReal> zeroK = tracedInputs(data);
  beginTracing();
  static_cast<void>(zeroK.q * (zeroK.length / (zeroK.k * 2)));
  EXPECT_EQ(namesOf(FailureCode::mathDivideByZero, zeroK), (std::vector<D>{D::conductivity}));
  beginTracing();
  static_cast<void>(closedFormConstants(zeroK));
  EXPECT_EQ(namesOf(FailureCode::mathInvalid, zeroK), (std::vector<D>{D::conductivity, D::heatSource}));
}

}  // namespace
}  // namespace zandovir
