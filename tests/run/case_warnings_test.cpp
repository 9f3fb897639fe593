// The warnings about a case just read: a value a comma cut short, and a read of the
// data file that failed where the run looks past the title (on the in-memory disk).
#include <gtest/gtest.h>

#include <string>

#include "run/case_warnings.h"
#include "run/problem_data_file.h"
#include "support/memory_disk.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

const char kCase[] = "11\r\n1.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n";

// The warnings tellAboutCase shows for the case, as standard error receives them.
std::string warningsShown(const ProblemData& data, const DataOrigins& origins) {
  ::testing::internal::CaptureStderr();
  tellAboutCase(data, origins);
  return ::testing::internal::GetCapturedStderr();
}

TEST(LookPastTheTitle, AReadErrorThereIsAWarningNamingTheFileAndTheError) {
  test::MemoryDiskInUse disk;
  test::memoryDisk().files["dados.ent"] = kCase;
  // The first read takes the whole file; the second, past the title, fails.
  test::memoryDisk().faults.push_back({test::DiskOperation::read, 1, platform::SysError::other});
  TextFile file;
  DataOrigins origins;
  const ProblemData data = readProblemData(file, origins);
  EXPECT_EQ(data.nodeCount, 11);
  EXPECT_EQ(data.sectionArea, 1.0E-4);
  ASSERT_NE(origins.failedAfterTitle, nullptr);
  EXPECT_STREQ(origins.failedAfterTitle, platform::describe(platform::SysError::other));
  const int before = warningsGiven();
  const std::string shown = warningsShown(data, origins);
  EXPECT_EQ(warningsGiven(), before + 1) << "--strict refuses it";
  EXPECT_NE(shown.find(std::string("warning: dados.ent could not be read after the title (line 10): ") +
                       platform::describe(platform::SysError::other) +
                       "; the ten values were read, but whether lines were added to the file is not known"),
            std::string::npos)
      << shown;
}

TEST(LookPastTheTitle, TheEndOfTheFileThereIsNoWarning) {
  test::MemoryDiskInUse disk;
  test::memoryDisk().files["dados.ent"] = kCase;
  test::memoryDisk().chunk = 7;  // many reads, the last one at the end
  TextFile file;
  DataOrigins origins;
  const ProblemData data = readProblemData(file, origins);
  EXPECT_EQ(origins.failedAfterTitle, nullptr);
  const int before = warningsGiven();
  EXPECT_EQ(warningsShown(data, origins), "");
  EXPECT_EQ(warningsGiven(), before);
}

struct CommaCase {
  const char* line;     // line 2, the length
  const char* warning;  // the words after "warning: line 2 of dados.ent reads "; "" for none
};

TEST(CommaWarning, TellsTheValueTakenAndTheNumberMeant) {
  const CommaCase cases[] = {
      {"2,5", "\"2,5\": the bar length L is taken as 2; a comma ends a value, so write 2.5"},
      {"-2,5e3 metros", "\"-2,5e3 metros\": the bar length L is taken as -2; a comma ends a value, so write -2.5e3"},
      {"2.0,5", "\"2.0,5\": the bar length L is taken as 2.0; a comma ends a value, so write a decimal point instead"},
      {",5", "\",5\": the bar length L is left empty, so it is 0; a comma ends a value, so write 0.5"},
      {"2,", ""},
      {"2, 5", ""},
      {"2,x", ""},
      {"2 ,5", ""},
  };
  for (const CommaCase& c : cases) {
    test::MemoryDiskInUse disk;
    test::memoryDisk().files["dados.ent"] = std::string("11\r\n") + c.line + "\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n";
    TextFile file;
    DataOrigins origins;
    readProblemData(file, origins);
    char text[640];
    const std::size_t length = commaWarning(DataValue::length, origins, text, sizeof text);
    if (c.warning[0] == '\0') {
      EXPECT_EQ(length, 0u) << c.line << ": " << text;
    } else {
      EXPECT_EQ(std::string(text, length), std::string("warning: line 2 of dados.ent reads ") + c.warning) << c.line;
    }
  }
}

}  // namespace
}  // namespace zandovir
