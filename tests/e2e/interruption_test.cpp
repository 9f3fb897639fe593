// Runs ended from outside: a signal while gnuplot shows a plot, a file-size limit,
// closed standard descriptors. Whatever ends the run, each file holds a prefix of
// what the full run writes, and a file only read never changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

const char kClock[] = "2024 3 5 9 7 3";
const std::vector<std::string>& kOutputs = kRunOutputs;

// A bar with a heat source, so that every field has values of its own.
std::string heatedCase(const std::string& n, const std::string& length = "1.0") {
  return dataFile(n, length, "0", "100", "45", "1e4");
}

bool shell(const std::string& command) { return shellSucceeds(command); }

// The files a run of the same case writes when nothing stands in its way.
std::map<std::string, std::string> fullRun(const std::string& data) { return test::fullRun(data, kClock); }

// The report of a full run up to the end of its displacement block: the strain
// block starts with an empty record and its heading.
std::string reportThroughDisplacements(const std::string& report) {
  const std::size_t strain = report.find("\r\n          DEFORMA");
  EXPECT_NE(strain, std::string::npos);
  return report.substr(0, strain);
}

// --- A signal while gnuplot shows u.gnu ----------------------------------------------

// A run started in the background in a session of its own (its process group is
// its pid), with the three signals at their defaults whatever the test runner
// ignores. The fake gnuplot, on u.gnu, tells the test through the fifo `held` and
// then waits on the fifo `release`; the run's status arrives through `done`. Every
// wait is on one of these events and bounded by timeout.
struct BackgroundRun {
  const Scratch& s;
  std::string pid;
  bool heldSeen = false;
  bool released = false;
  bool ended = false;

  BackgroundRun(const Scratch& scratch, const std::string& signals) : s(scratch) {
    const std::string bin = s.bin.string();
    EXPECT_TRUE(shell("mkfifo " + shellQuote(bin + "/held") + " " + shellQuote(bin + "/release") + " " +
                      shellQuote(bin + "/done")));
    writeFile(s.bin / "wgnuplot",
              "#!/bin/sh\nbin=\"$(dirname \"$0\")\"\necho \"wgnuplot $*\" >> \"$bin/launches\"\n"
              "if [ \"$1\" = u.gnu ]; then echo held > \"$bin/held\"; read answer < \"$bin/release\"; fi\n");
    const std::string run = "cd " + shellQuote(s.dir.string()) + " && PATH=" + shellQuote(bin) + ":\"$PATH\" " +
                            "setsid env " + signals + " " + shellQuote(fixedClockBinary()) + " " + kClock +
                            " </dev/null >" + shellQuote((s.root / "stdout").string()) + " 2>" +
                            shellQuote((s.root / "stderr").string()) + " & echo $! > " +
                            shellQuote((s.root / "pid").string()) + "; wait $!; echo $? > " +
                            shellQuote(bin + "/done");
    EXPECT_TRUE(shell("(" + run + ") >/dev/null 2>&1 &"));
  }

  // Whatever a failed test left: the run's group stopped, every fifo opened once
  // more so that nobody waits on it.
  ~BackgroundRun() {
    if (!pid.empty() && !ended) shell("bash -c 'kill -s KILL -- -" + pid + "' 2>/dev/null");
    if (!heldSeen) shell("timeout 5 cat " + shellQuote((s.bin / "held").string()) + " >/dev/null 2>&1");
    if (!released) release();
    if (!ended) status();
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // Waits until the fake gnuplot holds u.gnu.
  bool held() {
    heldSeen = true;
    if (!shell("timeout 120 cat " + shellQuote((s.bin / "held").string()) + " >/dev/null")) return false;
    pid = readFile(s.root / "pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return !pid.empty();
  }
  // bash's kill, since dash's takes no process group.
  bool signal(const std::string& name, bool toGroup) {
    return shell("bash -c 'kill -s " + name + " -- " + (toGroup ? "-" : "") + pid + "'");
  }
  // Lets the fake gnuplot go on, if it still waits.
  void release() {
    released = true;
    shell("timeout 3 sh -c 'echo go > " + shellQuote((s.bin / "release").string()) + "' 2>/dev/null");
  }
  // The run's status as its shell saw it; -1 when it did not end in time.
  int status() {
    ended = true;
    const std::string file = (s.root / "status").string();
    if (!shell("timeout 120 cat " + shellQuote((s.bin / "done").string()) + " > " + shellQuote(file))) return -1;
    return std::atoi(readFile(file).c_str());
  }
};

struct SignalCase {
  const char* signal;
  int number;
  bool toGroup;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << "SIG" << c.signal << (c.toGroup ? " to the group" : ""); }

class Interrupted : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Interrupted, WhileGnuplotShowsTheDisplacementsKeepsEveryByteWritten) {
  const SignalCase& c = GetParam();
  const std::string data = heatedCase("21");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  BackgroundRun run(s, "--default-signal=HUP,INT,TERM");
  ASSERT_TRUE(run.held()) << "the fake gnuplot was never started on u.gnu";
  ASSERT_TRUE(run.signal(c.signal, c.toGroup));
  const int status = run.status();
  if (c.toGroup) {
    run.released = true;  // the signal to the group has ended the fake gnuplot too
  } else {
    run.release();
  }
  EXPECT_EQ(status, 128 + c.number) << "the run ends by the signal itself";
  EXPECT_EQ(readFile(s.root / "stderr").find("run-time error"), std::string::npos)
      << "an interruption is no failure report";
  // The report was open all along: its header and the T and u blocks, exactly.
  EXPECT_BYTES_EQ(reportThroughDisplacements(full.at("saida.txt")), s.get("saida.txt"));
  EXPECT_BYTES_EQ(full.at("T.dat"), s.get("T.dat"));
  EXPECT_BYTES_EQ(full.at("u.dat"), s.get("u.dat"));
  EXPECT_BYTES_EQ(full.at("u.gnu"), s.get("u.gnu"));
  EXPECT_EQ(s.get("e.gnu"), sixUserRecords("e.dat"));
  EXPECT_FALSE(s.has("e.dat"));
  EXPECT_EQ(s.get("dados.ent"), data);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalCase{"TERM", 15, false},  //
                                           SignalCase{"INT", 2, true},     //
                                           SignalCase{"HUP", 1, false}));

// A run started under nohup keeps ignoring the hang-up and ends normally.
TEST(Interruption, AnIgnoredHangUpStaysIgnored) {
  const std::string data = heatedCase("21");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  BackgroundRun run(s, "--default-signal=INT,TERM --ignore-signal=HUP");
  ASSERT_TRUE(run.held());
  ASSERT_TRUE(run.signal("HUP", false));
  run.release();
  EXPECT_EQ(run.status(), 0) << readFile(s.root / "stderr");
  for (const std::string& name : kOutputs) EXPECT_BYTES_EQ(full.at(name), s.get(name));
}

// --- A file-size limit -------------------------------------------------------------

TEST(Interruption, AFileSizeLimitIsAFullMediumReport) {
  // 5000 nodes: each table is 370,000 bytes; the limit lets every file reach 100,000.
  const std::string data = heatedCase("5000");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  const RunResult r = s.run(fixedClockBinary(), kClock, "prlimit --fsize=100000 env");
  EXPECT_EQ(r.status, 1) << "status " << r.status << " (153 is the file-size signal)\n" << r.errors;
  // The report fills first (its header comes before the rows); closing the table
  // at the exit meets the limit as well and says so in a box of its own.
  EXPECT_EQ(r.errors,
            "run-time error\nF6422: WRITE() - cannot write file saida.txt: the file has reached the largest size "
            "allowed (file-size limit)\nsaida.txt and T.dat are cut short by this failure\n"
            "run-time error\nF6422: CLOSE() - cannot write file T.dat: the file has reached the largest size "
            "allowed (file-size limit)\n");
  for (const char* name : {"saida.txt", "T.dat"}) {
    const std::string bytes = s.get(name);
    EXPECT_EQ(bytes.size(), 100000u) << name << " was written up to the limit";
    EXPECT_TRUE(isPrefix(bytes, full.at(name))) << name << "\n" << firstDifference(full.at(name), bytes);
  }
  EXPECT_FALSE(s.has("u.dat"));
  EXPECT_EQ(s.get("T.gnu"), sixUserRecords("T.dat"));
  EXPECT_EQ(s.get("dados.ent"), data);
}

// --- Closed standard descriptors -------------------------------------------------

// Descriptors closed in a shell of the run's own, after the harness's redirections.
std::string closing(const std::string& descriptors) {
  return "sh -c '" + descriptors + " exec env \"$@\"' sh";
}

struct ClosedCase {
  const char* name;
  std::string closes;  // shell redirections that close descriptors
  std::string data;    // dados.ent
  int status;
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, LeaveTheDataFileUnchangedAndTheReportAPrefix) {
  const ClosedCase& c = GetParam();
  const std::map<std::string, std::string> full = c.status == 0 ? fullRun(c.data) : std::map<std::string, std::string>{};
  Scratch s;
  s.put("dados.ent", c.data);
  putScripts(s);
  const RunResult r = s.run(fixedClockBinary(), kClock, closing(c.closes));
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.errors, "") << "the report went to the null device";
  EXPECT_EQ(s.get("dados.ent"), c.data) << "a file read only is never changed";
  if (c.status == 0) {
    for (const std::string& name : kOutputs) EXPECT_BYTES_EQ(full.at(name), s.get(name));
  }
}

// A failure after the report has its temperature and displacement blocks: a plot
// script of five lines fails its refresh after the displacement table.
TEST(Interruption, AFailureWithStandardErrorClosedLeavesTheReportAPrefix) {
  const std::string data = heatedCase("7");
  const std::string shortScript = "a\r\nb\r\nc\r\nd\r\ne\r\n";
  Scratch reference;
  reference.put("dados.ent", data);
  putScripts(reference);
  reference.put("u.gnu", shortScript);
  const RunResult expected = reference.run(fixedClockBinary(), kClock);
  ASSERT_EQ(expected.status, 1);
  ASSERT_EQ(expected.errors.rfind("run-time error\nF6501: READ() - u.gnu has 5 of the 6 lines", 0), 0u)
      << expected.errors;
  for (const char* closes : {"exec 2>&-;", "exec 0<&- 1>&- 2>&-;"}) {
    SCOPED_TRACE(closes);
    Scratch s;
    s.put("dados.ent", data);
    putScripts(s);
    s.put("u.gnu", shortScript);
    const RunResult r = s.run(fixedClockBinary(), kClock, closing(closes));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(s.get("dados.ent"), data);
    EXPECT_BYTES_EQ(reference.get("saida.txt"), s.get("saida.txt"));
    EXPECT_BYTES_EQ(reference.get("u.dat"), s.get("u.dat"));
    EXPECT_FALSE(s.has("e.dat"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedDescriptors,
    ::testing::Values(
        ClosedCase{"ErrorClosedBadData", "exec 2>&-;", "51pontos\r\n", 1},
        ClosedCase{"AllClosedBadData", "exec 0<&- 1>&- 2>&-;", "51pontos\r\n", 1},
        ClosedCase{"ErrorClosedMissingValues", "exec 2>&-;", "5\r\n1.0\r\n", 1},
        ClosedCase{"AllClosedFullRun", "exec 0<&- 1>&- 2>&-;", heatedCase("9"), 0}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandovir::e2e
