// The solve of one case at 10^6 nodes (or argv[1]) with the formulas over double
// under the traps, as the native run solves, and over CheckedReal, as the web build
// solves: median times of alternating repetitions, their ratio, and a check that
// both give the same bits in every field.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "solver/fields.h"
#include "solver/solve_case.h"
#include "textio/failure.h"

namespace {

using zandovir::CheckedReal;

// Owns one run's arrays; `fields` and `system` are references to members of `owner`, so each solve
// writes into the storage this object owns. Each instance is made once and reused by every
// repetition.
struct Arrays {
  zandovir::RunArrays owner;
  zandovir::SolutionFields& fields = owner.fields;
  zandovir::TridiagonalSystem& system = owner.system;
  explicit Arrays(std::int32_t n) { zandovir::createFields(n, owner); }
};

template <class Real>
double secondsOfSolve(const zandovir::ProblemData& data, Arrays& arrays) {
  const auto start = std::chrono::steady_clock::now();
  zandovir::solveCase<Real>(data, arrays.fields, arrays.system);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the vector by value, so sorting leaves the caller's times in their order. With nine times,
// index 4 is the middle one; with an even count it takes the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Compares the raw bytes of all eight fields, so values that are equal as doubles but differ in
// bits, such as 0 and -0, count as different. The size of each span is taken from `a`.
bool sameBits(const zandovir::SolutionFields& a, const zandovir::SolutionFields& b) {
  const std::span<double> zandovir::SolutionFields::*fields[] = {
      &zandovir::SolutionFields::tNumeric, &zandovir::SolutionFields::tAnalytic, &zandovir::SolutionFields::uNumeric,
      &zandovir::SolutionFields::uAnalytic, &zandovir::SolutionFields::eNumeric, &zandovir::SolutionFields::eAnalytic,
      &zandovir::SolutionFields::sNumeric, &zandovir::SolutionFields::sAnalytic};
  for (auto field : fields) {
    if (std::memcmp((a.*field).data(), (b.*field).data(), (a.*field).size_bytes()) != 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // `atoi` gives 0 for an argument that is not a number.
  const std::int32_t n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 9;
  zandovir::ProblemData data;
  data.nodeCount = n;
  data.length = 1;
  data.leftTemperature = 100;
  data.rightTemperature = 20;
  data.conductivity = 50;
  data.heatSource = 1e4;
  data.expansionCoefficient = 1.2e-5;
  data.youngsModulus = 2e11;
  data.sectionArea = 1e-4;
  // Set up before either solve, so the double solve runs under the run's traps.
  zandovir::setUpRunArithmetic();
  Arrays plain(n);
  Arrays checked(n);
  std::vector<double> plainTimes;
  std::vector<double> checkedTimes;
  // Alternating the two solves in each repetition lets slow drift of the machine weigh on both
  // medians alike.
  for (int i = 0; i < repetitions; ++i) {
    plainTimes.push_back(secondsOfSolve<double>(data, plain));
    checkedTimes.push_back(secondsOfSolve<CheckedReal>(data, checked));
  }
  // Only the last repetition's results are compared, since every repetition overwrites the same
  // arrays.
  if (!sameBits(plain.fields, checked.fields)) {
    std::fprintf(stderr, "the two solves differ\n");
    return 1;
  }
  const double a = median(plainTimes);
  const double b = median(checkedTimes);
  // The ratio is the checked median over the plain one: 12 ms plain and 18 ms checked gives 1.50.
  std::printf("n = %d, median of %d: double under the traps %.2f ms, CheckedReal %.2f ms, ratio %.2f\n", n,
              repetitions, a * 1e3, b * 1e3, b / a);
  return 0;
}
