// The run's files before the first write, on the in-memory disk: their size told
// when it passes 1 GB, and a warning when they will not fit in the free space.
#include <gtest/gtest.h>

#include <string>

#include "run/case_warnings.h"
#include "run/run_files.h"
#include "support/memory_disk.h"

namespace zandovir {
namespace {

// What surveyRunFiles shows on standard error.
std::string surveyShown(std::int32_t nodeCount) {
  ::testing::internal::CaptureStderr();
  surveyRunFiles(nodeCount);
  return ::testing::internal::GetCapturedStderr();
}

TEST(RunFiles, TheirSizeIsTheReportsAndTheTablesRowsExactly) {
  EXPECT_EQ(runFileBytes(3), 1640u + 4u * 222u);
  EXPECT_EQ(runFileBytes(51), 752u + 296u * 51u + 4u * 74u * 51u);
  EXPECT_EQ(runFileBytes(2147483647), 752u + 592u * 2147483647ull);
}

TEST(RunFiles, OverAGigabyteTheRunSaysHowLargeTheyWillBe) {
  test::MemoryDiskInUse disk;
  const int before = warningsGiven();
  EXPECT_EQ(surveyShown(1'000'000), "");
  test::memoryDisk().freeBytes = 5'000'000'000;
  const std::string shown = surveyShown(2'000'000);
  EXPECT_NE(shown.find(": this run writes 1.18 GB (1184000752 bytes): saida.txt 0.59 GB, and T.dat, u.dat, e.dat "
                       "and s.dat 0.15 GB each\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(warningsGiven(), before) << "a size is no warning";
  test::memoryDisk().freeBytes = 1'000'000'000;
  EXPECT_NE(surveyShown(2'000'000).find(": warning: this run's files need 1.18 GB, but the file system of this "
                                        "folder has 1.00 GB for them"),
            std::string::npos);
}

TEST(RunFiles, FilesThatWillNotFitAreAWarningTheFilesTheyReplaceCountedAsFree) {
  test::MemoryDiskInUse disk;
  // 51 nodes write 30 944 bytes; 27 000 are free, and an earlier report of 5 000 goes.
  test::memoryDisk().freeBytes = 27'000;
  test::memoryDisk().files["saida.txt"] = std::string(5'000, 'x');
  int before = warningsGiven();
  EXPECT_EQ(surveyShown(51), "");
  EXPECT_EQ(warningsGiven(), before);
  test::memoryDisk().files["saida.txt"] = std::string(3'000, 'x');
  before = warningsGiven();
  const std::string shown = surveyShown(51);
  EXPECT_NE(shown.find(": warning: this run's files need 30944 bytes, but the file system of this folder has 30000 "
                       "bytes for them (the files they replace included): the run will end with a full disk; fewer "
                       "grid points need proportionally less\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(warningsGiven(), before + 1) << "--strict refuses it";
}

}  // namespace
}  // namespace zandovir
