// The ten values of the problem data file, as the reader fills them.
#pragma once

#include <cstdint>

namespace zandovir {

struct ProblemData {
  std::int32_t nodeCount = 0;
  double length = 0.0;
  double leftTemperature = 0.0;
  double rightTemperature = 0.0;
  double conductivity = 0.0;
  double heatSource = 0.0;
  double expansionCoefficient = 0.0;
  double youngsModulus = 0.0;
  double sectionArea = 0.0;
  char title[100] = {};  // 100 zero bytes until a value is read
};

}  // namespace zandovir
