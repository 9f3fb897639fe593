// The ten values of the problem data file, as the reader fills them, and where each
// stood in that file, for the reports and warnings that name a value.
#pragma once

#include <cstddef>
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

// The ten values in the order of the file.
enum class DataValue : std::uint8_t {
  nodeCount,
  length,
  leftTemperature,
  rightTemperature,
  conductivity,
  heatSource,
  expansionCoefficient,
  youngsModulus,
  sectionArea,
  title,
};
inline constexpr std::size_t kDataValueCount = 10;

// What each value is, in the README's words, in the order of DataValue.
inline constexpr const char* kDataValueNames[kDataValueCount] = {
    "number of grid points",
    "bar length L",
    "temperature at x = 0",
    "temperature at the right end",
    "thermal conductivity k",
    "heat source Q",
    "thermal expansion coefficient",
    "Young's modulus E",
    "cross-section area A",
    "the title",
};

constexpr const char* dataValueName(DataValue value) { return kDataValueNames[static_cast<std::size_t>(value)]; }

// Where one value stood: its line (counted from 1; 0 when unknown) and its first
// bytes as written, and the whole of its line when a comma ended the value (most
// often a decimal comma), so that a report can show what the user wrote.
struct ValueOrigin {
  std::uint64_t line = 0;
  char written[32] = {};
  std::uint8_t writtenLength = 0;  // bytes of `written` in use
  char lineText[48] = {};
  std::uint8_t lineTextLength = 0;  // 0 unless a comma ended the value
};

// The origins of the ten values of one data file, named by DataValue.
struct DataOrigins {
  const char* fileName = "dados.ent";
  ValueOrigin values[kDataValueCount];
  // The first line after the title's that holds more than blanks: it was not read
  // (0 when every line was).
  std::uint64_t firstLineNotRead = 0;
  // Why reading on after the title failed, in the system's words; nullptr when it
  // did not.
  const char* failedAfterTitle = nullptr;
  const ValueOrigin& of(DataValue value) const { return values[static_cast<std::size_t>(value)]; }
  ValueOrigin& of(DataValue value) { return values[static_cast<std::size_t>(value)]; }
};

}  // namespace zandovir
