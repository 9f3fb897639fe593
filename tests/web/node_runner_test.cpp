// The web build under Node.js against the native program: every end-to-end fixture
// and every failure case of the run's suite, and the study on the same cases, run
// both ways at the same fixed clock in twin folders; the status, standard output and
// error, and every file of the folder must be the same, byte for byte. Needs node
// and a web build (ZANDOVIR_WEB_BUILD=<build-web folder> when configuring, see
// scripts/web-test.sh); skipped without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/arithmetic_cases.h"
#include "support/run_failure_cases.h"

namespace zandovir::web {
namespace {

using namespace ::zandovir::test;

#ifndef ZANDOVIR_WEB_BUILD_DIR
#define ZANDOVIR_WEB_BUILD_DIR ""
#endif

// The runner with its fixed clock, as a command for Scratch::run.
std::string nodeRunner() {
  return "ZANDOVIR_WEB_BUILD=" + shellQuote(ZANDOVIR_WEB_BUILD_DIR) + " node " +
         shellQuote((sourceFolder() / "tests/web/fixed_clock_node.mjs").string());
}

bool webBuildPresent() {
  return std::string(ZANDOVIR_WEB_BUILD_DIR) != "" && fs::exists(fs::path(ZANDOVIR_WEB_BUILD_DIR) / "zandovir.wasm") &&
         shellSucceeds("command -v node >/dev/null");
}

// Every file of a folder, by name.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// A case folder to fill twice: the data, the plot scripts.
struct Twins {
  Scratch native;
  Scratch web;
  template <class Fill>
  explicit Twins(Fill fill) {
    fill(native);
    fill(web);
  }
};

// Runs `words` natively (the fixed-clock program, or zandovir-study) and through the
// runner, and compares everything the two leave.
void expectSameRuns(Twins& twins, const std::string& clock, const std::string& words, bool study = false) {
  const std::string nativeProgram = study ? std::string(ZANDOVIR_STUDY_BINARY) : fixedClockBinary();
  const RunResult native = twins.native.run(nativeProgram, (study ? "" : clock + " ") + words);
  // Scratch::run quotes the binary; the runner's words go after it.
  const RunResult web = twins.web.run("sh", "-c " + shellQuote(nodeRunner() + (study ? " --study " : " ") +
                                                                  (study ? "" : clock + " ") + words));
  EXPECT_EQ(native.status, web.status);
  EXPECT_EQ(native.output, web.output);
  EXPECT_EQ(native.errors, web.errors);
  const auto nativeFiles = filesIn(twins.native.dir);
  const auto webFiles = filesIn(twins.web.dir);
  ASSERT_EQ(nativeFiles.size(), webFiles.size());
  for (const auto& [name, bytes] : nativeFiles) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(webFiles.count(name) == 1);
    EXPECT_BYTES_EQ(bytes, webFiles.at(name));
  }
}

struct FixtureRun {
  const char* name;
  const char* input;  // the case's files, from the source folder
  const char* clock;
};

void PrintTo(const FixtureRun& c, std::ostream* out) { *out << c.name; }

class NodeRunnerFixtures : public ::testing::TestWithParam<FixtureRun> {};

TEST_P(NodeRunnerFixtures, SameFilesReportsAndStatus) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const FixtureRun& c = GetParam();
  Twins twins([&](const Scratch& s) { s.putAllOf(sourceFolder() / c.input); });
  expectSameRuns(twins, c.clock, "--batch");
}

TEST_P(NodeRunnerFixtures, TheStudyToo) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const FixtureRun& c = GetParam();
  Twins twins([&](const Scratch& s) { s.putAllOf(sourceFolder() / c.input); });
  expectSameRuns(twins, "", "--batch --max-nodes 161", true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeRunnerFixtures,
    ::testing::Values(FixtureRun{"example", "examples", "2026 12 11 9 30 15"},
                      FixtureRun{"test_bar", "tests/e2e/fixtures/test_bar/input", "2024 3 5 9 7 3"},
                      FixtureRun{"heated_bar", "tests/e2e/fixtures/heated_bar/input", "2024 11 15 14 35 42"},
                      FixtureRun{"long_bar", "tests/e2e/fixtures/long_bar/input", "2025 6 30 10 10 5"},
                      FixtureRun{"half", "tests/e2e/fixtures/lengths/half/input", "2026 12 13 8 5 0"},
                      FixtureRun{"two_and_a_half", "tests/e2e/fixtures/lengths/two_and_a_half/input", "2026 12 13 8 5 0"},
                      FixtureRun{"one_millimetre", "tests/e2e/fixtures/lengths/one_millimetre/input", "2026 12 13 8 5 0"},
                      FixtureRun{"one_kilometre", "tests/e2e/fixtures/lengths/one_kilometre/input", "2026 12 13 8 5 0"},
                      FixtureRun{"negative", "tests/e2e/fixtures/lengths/negative/input", "2026 12 13 8 5 0"},
                      FixtureRun{"no_clock", "examples", "none"}),
    [](const ::testing::TestParamInfo<FixtureRun>& info) { return std::string(info.param.name); });

class NodeRunnerFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NodeRunnerFailures, SameReportStatusAndFilesLeft) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const FailureCase& c = GetParam();
  // An address-space limit would fall on Node.js itself, not on the program's memory.
  if (!c.prefix.empty()) GTEST_SKIP() << "a limit of the process: " << c.prefix;
  Twins twins([&](const Scratch& s) {
    if (c.data != "-") s.put("dados.ent", c.data);
    if (c.scripts) putScripts(s);
  });
  expectSameRuns(twins, "2026 12 13 8 5 0", "--batch");
}

TEST_P(NodeRunnerFailures, TheStudyToo) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const FailureCase& c = GetParam();
  if (!c.prefix.empty()) GTEST_SKIP() << "a limit of the process: " << c.prefix;
  Twins twins([&](const Scratch& s) {
    if (c.data != "-") s.put("dados.ent", c.data);
    if (c.scripts) putScripts(s);
  });
  expectSameRuns(twins, "", "--batch --max-nodes 41", true);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeRunnerFailures, ::testing::ValuesIn(runFailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

class NodeRunnerArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

// The number written so that it reads back as the same double.
std::string written(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Every arithmetic failure of the solver's table as a whole run: where nothing traps,
// the web build's checked arithmetic and its power routine's errors end the run with
// the native report, after the same files.
TEST_P(NodeRunnerArithmetic, SameReportStatusAndFilesLeft) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const ArithmeticCase& c = GetParam();
  const std::string data = std::to_string(c.n) + "\r\n" + written(c.length) + "\r\n" + written(c.tl) + "\r\n" +
                           written(c.tr) + "\r\n" + written(c.k) + "\r\n" + written(c.q) + "\r\n" +
                           written(c.alpha) + "\r\n" + written(c.modulus) + "\r\n" + written(c.area) +
                           "\r\n'Caso'\r\n";
  Twins twins([&](const Scratch& s) {
    s.put("dados.ent", data);
    putScripts(s);
  });
  expectSameRuns(twins, "2026 12 13 8 5 0", "--batch");
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeRunnerArithmetic, ::testing::ValuesIn(arithmeticCases()),
                         [](const ::testing::TestParamInfo<ArithmeticCase>& info) { return std::string(info.param.name); });

// The command lines the native parser judges: the runner passes them through.
TEST(NodeRunner, CommandLinesAsTheNativeProgram) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  for (const char* words : {"--help", "--version", "--bogus", "--batch -C", "--batch -C missing-folder",
                            "--batch --plots gif"}) {
    SCOPED_TRACE(words);
    Twins twins([](const Scratch& s) { s.put("dados.ent", dataFile("5")); putScripts(s); });
    expectSameRuns(twins, "2026 12 13 8 5 0", words);
  }
}

// The runner's own clock: the system's, in the time zone of TZ, as the native program
// reads it. The two runs go one after the other; a second that turns between them
// is tried again.
TEST(NodeRunner, TheRunStampFromTheSystemClockInTheZoneOfTZ) {
  if (!webBuildPresent()) GTEST_SKIP() << "no web build or no node";
  const std::string runner = "ZANDOVIR_WEB_BUILD=" + shellQuote(ZANDOVIR_WEB_BUILD_DIR) + " node " +
                             shellQuote((sourceFolder() / "web/zandovir-node.mjs").string());
  for (const char* zone : {"UTC", "Asia/Kolkata", "America/Sao_Paulo", "Pacific/Chatham"}) {
    SCOPED_TRACE(zone);
    std::string nativeStamp;
    std::string webStamp;
    for (int attempt = 0; attempt < 5 && (nativeStamp.empty() || nativeStamp != webStamp); ++attempt) {
      Twins twins([](const Scratch& s) { s.put("dados.ent", dataFile("5")); putScripts(s); });
      const std::string tz = std::string("TZ=") + zone + " ";
      ASSERT_EQ(twins.native.run("sh", "-c " + shellQuote(tz + shellQuote(programBinary()) + " --batch")).status, 0);
      ASSERT_EQ(twins.web.run("sh", "-c " + shellQuote(tz + runner + " --batch")).status, 0);
      nativeStamp = twins.native.get("saida.txt").substr(0, 156);
      webStamp = twins.web.get("saida.txt").substr(0, 156);
    }
    EXPECT_EQ(nativeStamp, webStamp);
  }
}

}  // namespace
}  // namespace zandovir::web
