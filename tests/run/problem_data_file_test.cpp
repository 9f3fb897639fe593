// readProblemData on an in-memory file table and on the real disk: the ten values,
// where each stood, and the reports that point at a value.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "run/problem_data_file.h"
#include "support/case_folder.h"
#include "support/failure_capture.h"
#include "support/failure_names.h"
#include "support/memory_disk.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

using test::CapturedFailure;
using test::MemoryDisk;
using test::memoryDisk;
using enum FailureCode;

// A failed read leaves its file open, as the exit sequence would find it; the next
// case must not meet it.
template <class Body>
std::optional<CapturedFailure> captureFailure(Body&& body) {
  // Returns the failure body raised, or an empty optional when it raised none.
  return test::captureFailureClosingFiles(std::forward<Body>(body));
}

using test::printable;

// On the in-memory file table.
class ProblemDataFile : public ::testing::Test {
 protected:
  // Closes any text file a test leaves open, so the next test starts with none open.
  void TearDown() override { closeAllTextFilesAtExit(); }
  // While this member lives, memoryDisk().files is the disk readProblemData sees: each test puts
  // dados.ent there and reads back what is left afterward.
  test::MemoryDiskInUse disk_;
  test::ThrownFailures thrown_;
};

// The working file readProblemData reads through; it outlives each failure capture,
// whose exit sequence closes it.
TextFile& dataFile() {
  // A function-local static, built on first call and shared by every test in this file.
  static TextFile file;
  return file;
}

const char kExampleFile[] =
    "51   numero de pontos\r\n"
    "1.0\r\n"
    "0\r\n"
    "1.0D2\r\n"
    "45.0, condutividade\r\n"
    "0.0\r\n"
    "1.2E-5\r\n"
    "2.1e11\r\n"
    "1.0E-4\r\n"
    "'Barra de teste'\r\n";

// title is a fixed field of 100 characters with no terminator, so it is compared over sizeof
// data.title: the 14 characters of Barra de teste followed by 86 blanks.
void expectExampleValues(const ProblemData& data) {
  EXPECT_EQ(data.nodeCount, 51);
  EXPECT_EQ(data.length, 1.0);
  EXPECT_EQ(data.leftTemperature, 0.0);
  EXPECT_EQ(data.rightTemperature, 100.0);
  EXPECT_EQ(data.conductivity, 45.0);
  EXPECT_EQ(data.heatSource, 0.0);
  EXPECT_EQ(data.expansionCoefficient, 1.2e-5);
  EXPECT_EQ(data.youngsModulus, 2.1e11);
  EXPECT_EQ(data.sectionArea, 1.0e-4);
  EXPECT_EQ(std::string(data.title, sizeof data.title), "Barra de teste" + std::string(86, ' '));
}

TEST_F(ProblemDataFile, Example) {
  memoryDisk().files["dados.ent"] = kExampleFile;
  ProblemData data;
  // An empty optional means readProblemData returned without raising a failure.
  EXPECT_FALSE(captureFailure([&] { data = readProblemData(dataFile()); }).has_value());
  expectExampleValues(data);
  // Read only, closed, and left as it was.
  EXPECT_EQ(memoryDisk().files["dados.ent"], kExampleFile);
  for (const MemoryDisk::Handle& handle : memoryDisk().handles) EXPECT_FALSE(handle.open);
}

TEST_F(ProblemDataFile, NullValuesKeepTheInitialContent) {
  memoryDisk().files["dados.ent"] = "5\n,\n/\n''\n()\n3*,\n2.5\n,\n,\n''\n";
  ProblemData data;
  EXPECT_FALSE(captureFailure([&] { data = readProblemData(dataFile()); }).has_value());
  EXPECT_EQ(data.nodeCount, 5);
  const double nulls[] = {data.length, data.leftTemperature, data.rightTemperature,
                          data.conductivity, data.heatSource};
  // Comparing bits rather than doubles tells 0.0 from -0.0, which EXPECT_EQ on doubles treats as
  // equal.
  for (double value : nulls) EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0u);
  EXPECT_EQ(data.expansionCoefficient, 2.5);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(data.youngsModulus), 0u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(data.sectionArea), 0u);
  EXPECT_EQ(std::string(data.title, sizeof data.title), std::string(100, '\0'));
}

// The ten values of a good file, one a line, and the same with one line replaced.
std::string tenValues(int replacedLine = 0, const std::string& replacement = "") {
  const char* lines[] = {"51", "1.0", "0", "1.0D2", "45.0", "1e4", "1.2E-5", "2.1e11", "1.0E-4", "'Barra'"};
  std::string bytes;
  for (int line = 1; line <= 10; ++line) bytes += (line == replacedLine ? replacement : lines[line - 1]) + "\r\n";
  return bytes;
}

// Every report of a bad data file answers "what do I fix": the file, the line as an
// editor counts it, which of the ten values, and the value as written.
TEST_F(ProblemDataFile, FailuresPointAtTheValue) {
  // 600 digits overflow the integer range, and the message quotes only the first 32 of them,
  // followed by three dots.
  const std::string kOverLong(600, '1');
  struct Case {
    std::string bytes;
    FailureCode failure;
    std::string message;
  } cases[] = {
      // values that are no numbers of their kind
      {tenValues(6, "1.OE4"),                  realInvalid, "\"1.OE4\" is not a real number (heat source Q, line 6 of dados.ent)"},
      {tenValues(1, "51pontos"),               integerBadCharacter, "\"51pontos\" is not an integer (number of grid points, line 1 of dados.ent)"},
      {tenValues(1, "10.5 pontos"),            integerBadCharacter, "\"10.5\" is not an integer (number of grid points, line 1 of dados.ent)"},
      {tenValues(3, "1.0.0"),                  realInvalid, "\"1.0.0\" is not a real number (temperature at x = 0, line 3 of dados.ent)"},
      {tenValues(4, "1e999"),                  realOutOfRange, "\"1e999\" is too large for a real number (temperature at the right end, line 4 of dados.ent)"},
      {tenValues(1, "99999999999"),            integerOutOfRange, "\"99999999999\" is beyond the integer range -2147483648 to 2147483647 (number of grid points, line 1 of dados.ent)"},
      {tenValues(1, kOverLong),                integerOutOfRange, "\"" + std::string(32, '1') + "...\" is beyond the integer range -2147483648 to 2147483647 (number of grid points, line 1 of dados.ent)"},
      {tenValues(5, "'45.0'"),                 quotedNumber, "\"'45.0'\" is quoted or in parentheses; a number is written without them (thermal conductivity k, line 5 of dados.ent)"},
      {tenValues(7, "(1.2E-5)"),               quotedNumber, "\"(1.2E-5)\" is quoted or in parentheses; a number is written without them (thermal expansion coefficient, line 7 of dados.ent)"},
      {tenValues(1, "40#12"),                  basedIntegerBadBase, "\"40#12\" has a base outside 2 to 36 before its \"#\" (number of grid points, line 1 of dados.ent)"},
      {tenValues(1, "16#F#F"),                 basedIntegerSecondSign, "\"16#F#F\" has a second \"#\" (number of grid points, line 1 of dados.ent)"},
      // repeat counts, mostly titles that hold "*"
      {tenValues(8, "0*2.1e11"),               repeatCountZero, "\"0*\" repeats a value zero times; a repeat count before \"*\" is at least 1 (Young's modulus E, line 8 of dados.ent)"},
      {tenValues(9, "2*3*1e-4"),               repeatCountTwice, "\"2*3*\" has two repeat counts; a value takes one \"*\" at most (cross-section area A, line 9 of dados.ent)"},
      {tenValues(10, "Caso*1"),                repeatCountNotInteger, "\"Caso*\": what stands before \"*\" is a repeat count and must be a whole number; quote a title that holds \"*\" (the title, line 10 of dados.ent)"},
      // bytes that would not print are shown escaped
      {"\xEF\xBB\xBF" + tenValues(),           integerBadCharacter, "\"\\xEF\\xBB\\xBF51\" is not an integer (number of grid points, line 1 of dados.ent); the file begins with a byte-order mark, which its editor wrote: save it as plain text (ANSI), without a byte-order mark"},
      {tenValues(2, "1.0\x01"),                realInvalid, "\"1.0\\x01\" is not a real number (bar length L, line 2 of dados.ent)"},
      {tenValues(2, "C:\\1"),                  realInvalid, "\"C:\\x5C1\" is not a real number (bar length L, line 2 of dados.ent)"},
      // lines count as an editor shows them: blank ones too
      {"\r\n  \r\n\t\r\n" + tenValues(1, "5x"), integerBadCharacter, "\"5x\" is not an integer (number of grid points, line 4 of dados.ent)"},
      {"51\n1.0\n\n\n0\n1.0D2\n45.0\n0.0\n1.2E-5\n2.1e11\nx\n'T'\n", realInvalid, "\"x\" is not a real number (cross-section area A, line 11 of dados.ent)"},
      // a forgotten value: the blank record is passed over and the quoted title
      // reaches the last real read, with fewer lines left than values
      {"51\n1.0\n\n1.0D2\n45.0\n0.0\n1.2E-5\n2.1e11\n1.0E-4\n'T'\n", quotedNumber, "\"'T'\" is quoted or in parentheses; a number is written without them (cross-section area A, line 10 of dados.ent); the file has fewer lines left than values to read, so a line is probably missing above"},
      {"51\n1.0\n0\n1.0D2\n45.0\n1.2E-5\n2.1e11\n1.0E-4\nBarra\n", realInvalid, "\"Barra\" is not a real number (cross-section area A, line 9 of dados.ent); the file has fewer lines left than values to read, so a line is probably missing above"},
      {"51\n1.0\n0\n1.0D2\n45.0\n1.2E-5\n2.1e11\n1.0E-4 m2\n'T'\n", quotedNumber, "\"'T'\" is quoted or in parentheses; a number is written without them (cross-section area A, line 9 of dados.ent); the file has fewer lines left than values to read, so a line is probably missing above"},
      // the file ends too soon
      {"51 1.0 0 1.0D2 45.0 0.0 1.2E-5 2.1e11 1.0E-4 'Barra de teste'\n", dataFileEndsBeforeValue, "dados.ent ends before value 2 of 10 (bar length L); each value starts a line of its own"},
      {"51\n1.0\n0\n1.0D2\n45.0\n0.0\n1.2E-5\n2.1e11\n1.0E-4\n", dataFileEndsBeforeValue, "dados.ent ends before value 10 of 10 (the title); each value starts a line of its own"},
      {"51\n1.0\n\n1.0D2\n45.0\n0.0\n1.2E-5\n2.1e11\n1.0E-4\n7\n", dataFileEndsBeforeValue, "dados.ent ends before value 10 of 10 (the title); each value starts a line of its own"},
      {"51\r1.0\r0\r", dataFileEndsBeforeValue, "dados.ent ends before value 2 of 10 (bar length L); each value starts a line of its own"},
      {"", dataFileEndsBeforeValue, "dados.ent ends before value 1 of 10 (number of grid points); each value starts a line of its own"},
      {"51\n1.0\n0\n1.0D2\n45.0\n0.0\n1.2E-5\n2.1e11\n1.0E-4\n'Barra\n", dataFileEndsInQuotes, "dados.ent ends inside the quoted value that starts on line 10 (the title); it needs its closing quote"},
      // too few grid points
      {tenValues(1, "2"), tooFewNodes, "the number of grid points is 2; it must be at least 3 (line 1 of dados.ent)"},
      {tenValues(1, "0"), tooFewNodes, "the number of grid points is 0; it must be at least 3 (line 1 of dados.ent)"},
      {"\n" + tenValues(1, "-4"), tooFewNodes, "the number of grid points is -4; it must be at least 3 (line 2 of dados.ent)"},
      {tenValues(1, ","), tooFewNodes, "the number of grid points is 0; it must be at least 3 (line 1 of dados.ent)"},
  };
  // Each row replaces dados.ent and expects a fatal F report with its code, from a read statement,
  // with the exact message. It then checks that the file's bytes are untouched.
  for (const Case& row : cases) {
    // Names the failing row by its first 120 bytes, escaped so a byte-order mark or a control byte
    // still shows.
    SCOPED_TRACE(printable(row.bytes.substr(0, 120)));
    memoryDisk().files["dados.ent"] = row.bytes;
    // Only the failure matters here, so the values read are dropped.
    const std::optional<CapturedFailure> report = captureFailure([] { readProblemData(dataFile()); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->letter, 'F');
    EXPECT_EQ(report->code, row.failure);
    EXPECT_EQ(report->kind, StatementKind::read);
    EXPECT_EQ(report->message, row.message);
    EXPECT_EQ(memoryDisk().files["dados.ent"], row.bytes) << "a file read only is never changed";
  }
}

TEST_F(ProblemDataFile, TakesOneOrThreePoints) {
  for (const char* count : {"1", "3"}) {
    memoryDisk().files["dados.ent"] = std::string(count) + "\n1\n2\n3\n4\n5\n6\n7\n8\nT\n";
    ProblemData data;
    EXPECT_FALSE(captureFailure([&] { data = readProblemData(dataFile()); }).has_value());
    EXPECT_EQ(data.nodeCount, std::atoi(count));
    EXPECT_EQ(data.sectionArea, 8.0);
    // An unquoted title is padded with blanks as a quoted one is: T followed by two blanks.
    EXPECT_EQ(std::string(data.title, 3), "T  ");
  }
}

// No dados.ent is put on the in-memory disk, so the read meets a missing file. It fails with code
// dataFileCreatedEmpty, number 6501, and leaves an empty dados.ent behind.
TEST_F(ProblemDataFile, MissingFileIsCreatedEmpty) {
  const std::optional<CapturedFailure> report = captureFailure([] { readProblemData(dataFile()); });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->code, dataFileCreatedEmpty);
  EXPECT_EQ(report->number, 6501);
  EXPECT_EQ(report->kind, StatementKind::read);
  EXPECT_EQ(report->message,
            "dados.ent was missing and has been created empty; put the ten values in it, each at the start of a line");
  // count comes first because operator[] below would insert an empty entry itself and hide a
  // missing file.
  ASSERT_EQ(memoryDisk().files.count("dados.ent"), 1u);
  EXPECT_EQ(memoryDisk().files["dados.ent"], "");
}

// On the real disk, through the platform's own file table.
class ProblemDataOnDisk : public ::testing::Test {
 protected:
  void TearDown() override { closeAllTextFilesAtExit(); }
  // Members are built in declaration order, so the scratch folder exists before inFolder_ makes it
  // the working folder, and the relative name dados.ent resolves inside it.
  test::ScratchFolder folder_{"reader"};
  test::InFolder inFolder_{folder_.path};
  test::ThrownFailures thrown_;
};

TEST_F(ProblemDataOnDisk, ExampleFile) {
  {
    // Binary mode keeps the CRLF bytes as written, and the inner block closes the stream so the
    // bytes are on disk before the read.
    std::ofstream out("dados.ent", std::ios::binary);
    out << kExampleFile;
  }
  ProblemData data;
  EXPECT_FALSE(captureFailure([&] { data = readProblemData(dataFile()); }).has_value());
  expectExampleValues(data);
  // Reads the file back whole, to show that the read on the real disk left it byte for byte as
  // written.
  std::ifstream in("dados.ent", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, kExampleFile);
}

TEST_F(ProblemDataOnDisk, MissingFileIsCreatedEmpty) {
  // The same failure as on the in-memory disk, this time leaving a zero-byte file in the scratch
  // folder.
  const std::optional<CapturedFailure> report = captureFailure([] { readProblemData(dataFile()); });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->code, dataFileCreatedEmpty);
  EXPECT_EQ(report->number, 6501);
  ASSERT_TRUE(std::filesystem::exists("dados.ent"));
  EXPECT_EQ(std::filesystem::file_size("dados.ent"), 0u);
}

}  // namespace
}  // namespace zandovir
