// The built program in a hostile environment: a folder it may not write, a full
// disk, directories where files should be, files it may not write, too little
// memory, and data files of absurd size or content. Every run ends normally or
// with its report, exit status 1 and the files as the failure left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/test_seed.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

const char kClock[] = "2024 3 5 9 7 3";
const std::vector<std::string>& kOutputs = kRunOutputs;

bool shell(const std::string& command) { return shellSucceeds(command); }

bool runningAsRoot() { return shell("test \"$(id -u)\" -eq 0"); }

// How to run the program without root's licence to ignore permissions: the words
// placed before it and the program file to run; `reason` says why it cannot be done
// here when `prefix` is empty. Call it after the case files are in place.
struct Unprivileged {
  std::string prefix;
  std::string binary;
  std::string reason;
};

Unprivileged unprivileged(const Scratch& s) {
  if (!runningAsRoot()) return {"env", programBinary(), ""};  // already an ordinary user
  if (!shell("command -v setpriv >/dev/null")) {
    return {"", "", "running as root and setpriv (util-linux) is missing: root ignores permissions"};
  }
  // The build folder may be out of reach of other users: a copy of the program
  // beside the case folder is not, whatever the umask made of the scratch folders.
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read;
  const fs::path binary = s.root / "zandovir";
  fs::copy_file(programBinary(), binary, fs::copy_options::overwrite_existing);
  fs::permissions(binary, open);
  fs::permissions(s.root, open);
  fs::permissions(s.dir, open);
  for (const auto& entry : fs::directory_iterator(s.dir)) {
    if (entry.is_regular_file()) fs::permissions(entry.path(), readable);
  }
  // The fake viewers stay usable and may log their launches.
  fs::permissions(s.bin, fs::perms::all);
  for (const char* fake : {"notepad", "wgnuplot"}) fs::permissions(s.bin / fake, open);
  const std::string prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
  if (!shell(prefix + " test -x " + shellQuote(binary.string()) + " -a -r " + shellQuote((s.dir / "dados.ent").string()))) {
    return {"", "", "the user nobody cannot reach the scratch folder under " + fs::temp_directory_path().string()};
  }
  return {prefix + " env", binary.string(), ""};
}

// The files a run of the same case writes when nothing stands in its way.
std::map<std::string, std::string> fullRun(const std::string& data) { return test::fullRun(data, kClock); }

// The texts of the report boxes on standard error, in order.
std::vector<std::string> boxesOf(const std::string& errors) {
  const std::string caption = "run-time error\n";
  std::vector<std::string> boxes;
  std::size_t at = 0;
  while (at < errors.size()) {
    if (errors.compare(at, caption.size(), caption) != 0) {
      boxes.push_back("<not a box: " + errors.substr(at) + ">");
      break;
    }
    at += caption.size();
    std::size_t next = errors.find(caption, at);
    if (next == std::string::npos) next = errors.size();
    std::string text = errors.substr(at, next - at);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    boxes.push_back(text);
    at = next;
  }
  return boxes;
}

// A code of four digits after the letter, as the failure reports write it.
bool startsWithCode(const std::string& text, char letter) {
  if (text.size() < 5 || text[0] != letter) return false;
  for (std::size_t i = 1; i < 5; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// --- Permissions -----------------------------------------------------------------

// Permissions that stand in the way of the report, run as an ordinary user: what is
// made unwritable, the one report box, and the files left. A folder that may be read
// but not written stops at the report's open with no output made. A report that may
// only be read is opened for reading, and the first write, which must cut the file,
// is refused. A report that may be neither read nor written cannot be opened in any
// mode. An earlier report always stays whole.
struct PermissionCase {
  const char* name;
  const char* target;      // "" for the case folder itself, else a file in it
  fs::perms permissions;
  const char* oldReport;   // saida.txt before the run; nullptr: none
  const char* errors;
};

TEST(Hostile, PermissionsThatRefuseTheReportStopAtItsReport) {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms readOnlyFolder = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const PermissionCase cases[] = {
      {"read-only folder",  "",          readOnlyFolder,   nullptr,
       "run-time error\nF6414: OPEN() - cannot open file saida.txt: access refused; the folder {folder} cannot be "
       "written: make it writable, or copy the case to a folder you may write\n"},
      {"read-only report",  "saida.txt", readOnly,         "the report of an earlier run\r\n",
       "run-time error\nF6421: WRITE() - cannot write file saida.txt: the system refused the write\n"},
      {"unreadable report", "saida.txt", fs::perms::none,  "the report of an earlier run\r\n",
       "run-time error\nF6414: OPEN() - cannot open file saida.txt: access refused\n"},
  };
  for (const PermissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const std::string data = dataFile("5");
    s.put("dados.ent", data);
    putScripts(s);
    if (c.oldReport != nullptr) s.put("saida.txt", c.oldReport);
    const Unprivileged user = unprivileged(s);
    if (user.prefix.empty()) GTEST_SKIP() << user.reason;
    const fs::path target = s.dir / c.target;
    fs::permissions(target, c.permissions);
    const RunResult r = s.run(user.binary, "", user.prefix);
    EXPECT_EQ(r.status, 1);
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("{folder}"); at != std::string::npos) {
      errors.replace(at, 8, fs::canonical(s.dir).string());
    }
    // An earlier report stays, and the report says so, with the time it was written.
    const std::string left = "saida.txt is left from an earlier run (";
    EXPECT_EQ(r.errors.substr(0, errors.size()), errors) << r.errors;
    const std::string rest = r.errors.substr(std::min(r.errors.size(), errors.size()));
    if (c.oldReport == nullptr) {
      EXPECT_EQ(rest, "");
    } else {
      EXPECT_EQ(rest.substr(0, left.size()), left) << rest;
      EXPECT_EQ(rest.size(), left.size() + 18) << "a date and time, \")\" and the line's end: " << rest;
    }
    if (std::string(c.target) != "") fs::permissions(target, fs::perms::owner_read);
    if (c.oldReport != nullptr) {
      EXPECT_EQ(s.get("saida.txt"), c.oldReport);
      EXPECT_FALSE(s.has("T.dat"));
    } else {
      for (const std::string& name : kOutputs) EXPECT_FALSE(s.has(name)) << name;
    }
    EXPECT_EQ(s.get("dados.ent"), data) << "a file read only is never changed";
    EXPECT_EQ(r.launches, "notepad dados.ent\n");
  }
}

// A report held locked by another program has no counterpart here: POSIX locks are
// advisory and Linux no longer enforces mandatory ones, so no case is made of it.

// --- Directories where files should be -------------------------------------------

TEST(Hostile, ADataFileThatIsADirectoryIsAnOpenFailure) {
  Scratch s;
  fs::create_directory(s.dir / "dados.ent");
  putScripts(s);
  const RunResult r = s.run(programBinary());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6414: OPEN() - cannot open file dados.ent: it is a folder, and the run "
                      "needs a regular file of that name: rename or move the folder\n");
  for (const std::string& name : kOutputs) EXPECT_FALSE(s.has(name)) << name;
  EXPECT_TRUE(fs::is_directory(s.dir / "dados.ent"));
}

TEST(Hostile, APlotScriptThatIsADirectoryEndsTheRunAfterItsTable) {
  const std::string data = dataFile("5");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  fs::remove(s.dir / "T.gnu");
  fs::create_directory(s.dir / "T.gnu");
  const RunResult r = s.run(fixedClockBinary(), kClock);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6414: OPEN() - cannot open file T.gnu: it is a folder, and the run needs "
                      "a regular file of that name: rename or move the folder\n"
                      "saida.txt is cut short by this failure\n");
  EXPECT_BYTES_EQ(full.at("T.dat"), s.get("T.dat"));
  // The report was open: the exit wrote out its header and the temperature rows.
  EXPECT_BYTES_EQ(full.at("saida.txt").substr(0, 156 + 95 + 5 * 74), s.get("saida.txt"));
  EXPECT_FALSE(s.has("u.dat"));
  EXPECT_EQ(s.get("u.gnu"), sixUserRecords("u.dat"));
  EXPECT_EQ(r.launches, "notepad dados.ent\n");
}

// --- A full disk -----------------------------------------------------------------

// A small tmpfs mounted on the case folder for the length of a test.
struct SmallDisk {
  fs::path at;
  bool mounted = false;
  SmallDisk(const fs::path& folder, const std::string& size) : at(folder) {
    mounted = shell("mount -t tmpfs -o size=" + size + ",mode=0755 zandovir-full " + shellQuote(at.string()) +
                    " 2>/dev/null");
  }
  ~SmallDisk() {
    if (mounted) shell("umount " + shellQuote(at.string()));
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
};

TEST(Hostile, AFullDiskWhileATableIsWrittenKeepsWhatReachedIt) {
  // 5000 nodes: each table is 370,000 bytes, far more than the 128 KiB disk holds.
  const std::string data = dataFile("5000");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  if (!runningAsRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const SmallDisk disk(s.dir, "128k");
  if (!disk.mounted) GTEST_SKIP() << "mount -t tmpfs failed here (no CAP_SYS_ADMIN in this container?)";
  s.put("dados.ent", data);
  putScripts(s);
  const RunResult r = s.run(fixedClockBinary(), kClock);
  EXPECT_EQ(r.status, 1);
  // The run said first that its files would not fit. The first report is the failed
  // write, with the files it cut short; closing the other open file at the exit may
  // meet the full disk again and show its own box, and nothing else may appear.
  const std::size_t first = r.errors.find("run-time error\n");
  ASSERT_NE(first, std::string::npos) << r.errors;
  EXPECT_NE(r.errors.substr(0, first).find("the run will end with a full disk"), std::string::npos) << r.errors;
  const std::vector<std::string> boxes = boxesOf(r.errors.substr(first));
  ASSERT_TRUE(boxes.size() == 1 || boxes.size() == 2) << r.errors;
  EXPECT_TRUE(boxes[0] == "F6422: WRITE() - cannot write file T.dat: the disk is full\n"
                         "saida.txt and T.dat are cut short by this failure" ||
              boxes[0] == "F6422: WRITE() - cannot write file saida.txt: the disk is full\n"
                          "saida.txt and T.dat are cut short by this failure")
      << boxes[0];
  if (boxes.size() == 2) {
    EXPECT_TRUE(boxes[1] == "F6422: CLOSE() - cannot write file T.dat: the disk is full" ||
                boxes[1] == "F6422: CLOSE() - cannot write file saida.txt: the disk is full")
        << boxes[1];
  }
  ASSERT_TRUE(s.has("saida.txt"));
  ASSERT_TRUE(s.has("T.dat"));
  const std::string report = s.get("saida.txt");
  const std::string table = s.get("T.dat");
  EXPECT_GT(report.size(), 156u) << "the report's first block reached the disk";
  EXPECT_TRUE(isPrefix(report, full.at("saida.txt"))) << firstDifference(full.at("saida.txt"), report);
  EXPECT_TRUE(isPrefix(table, full.at("T.dat"))) << firstDifference(full.at("T.dat"), table);
  EXPECT_LT(table.size(), full.at("T.dat").size());
  EXPECT_FALSE(s.has("u.dat"));
  EXPECT_EQ(s.get("T.gnu"), sixUserRecords("T.dat")) << "the plot stage never began";
  EXPECT_EQ(r.launches, "notepad dados.ent\n");
}

// --- Too few file handles ----------------------------------------------------------

// Four descriptors: the three standard ones and one more, enough for the data file
// and then the report, but not for the table beside it. The limit is set in a shell
// of its own: the harness's shell needs spare descriptors for its redirections.
TEST(Hostile, NoHandleLeftForTheTableIsAnOpenFailureAfterTheReportHeader) {
  const std::string data = dataFile("5");
  const std::map<std::string, std::string> full = fullRun(data);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  // A descriptor the test runner leaves open as 3 would take the one place left;
  // those above the limit stay open but never stand in the way of a new one.
  const RunResult r = s.run(fixedClockBinary(), kClock, "sh -c 'exec 3>&-; ulimit -n 4; exec env \"$@\"' sh");
  EXPECT_EQ(r.status, 1);
  // The fake editor inherits the limit and its shell complains before the run's
  // own report; the report is the only box.
  const std::string box = "run-time error\nF6417: OPEN() - cannot open file T.dat: too many open files\n"
                          "saida.txt is cut short by this failure\n";
  ASSERT_GE(r.errors.size(), box.size()) << r.errors;
  EXPECT_EQ(r.errors.substr(r.errors.size() - box.size()), box);
  EXPECT_EQ(r.errors.find("run-time error"), r.errors.size() - box.size()) << r.errors;
  EXPECT_BYTES_EQ(full.at("saida.txt").substr(0, 156), s.get("saida.txt"));
  EXPECT_FALSE(s.has("T.dat"));
}

// --- Too little memory -----------------------------------------------------------

// The address-space limit and a node count beyond any memory are cases of
// run_test.cpp; a data-segment limit is the other limit a user may set.
TEST(Hostile, ADataSegmentLimitBelowTheArraysIsAStorageFailure) {
  if (builtWithAddressSanitizer()) GTEST_SKIP() << "an AddressSanitizer build maps its shadow under the limit";
  Scratch s;
  s.put("dados.ent", dataFile("10000000"));
  putScripts(s);
  const RunResult r = s.run(programBinary(), "", "ulimit -d 400000;");
  EXPECT_EQ(r.status, 1);
  // Before it: how large the files would have been (and whether they fit the disk).
  const std::string size = "zandovir: this run writes 5.92 GB (5920000752 bytes): saida.txt 2.96 GB, and T.dat, "
                           "u.dat, e.dat and s.dat 0.74 GB each\n";
  const std::string box = "run-time error\nF6772\n- insufficient memory: 1200000000 bytes of arrays cannot be obtained\n"
                          "in reserving the arrays: 10000000 grid points (line 1 of dados.ent) need 1.2 GB of memory; "
                          "fewer grid points need proportionally less\nsaida.txt is cut short by this failure\n";
  EXPECT_EQ(r.errors.rfind(size, 0), 0u) << r.errors;
  ASSERT_GE(r.errors.size(), box.size()) << r.errors;
  EXPECT_EQ(r.errors.substr(r.errors.size() - box.size()), box);
  EXPECT_TRUE(s.has("saida.txt"));
  EXPECT_FALSE(s.has("T.dat"));
}

// --- Absurd data files -------------------------------------------------------------

// A watchdog, not a speed test: a run that hangs is stopped (status 124) instead of
// holding the suite; memory is capped where the build allows it.
std::string bounded() {
  return builtWithAddressSanitizer() ? "timeout 300 env" : "ulimit -v 2000000; timeout 300 env";
}

TEST(Hostile, AMegabyteOfDigitsInOneLineIsAnIntegerOutOfRange) {
  Scratch s;
  s.put("dados.ent", std::string(1 << 20, '7') + "\r\n" + dataFile("5").substr(3));
  putScripts(s);
  const RunResult r = s.run(programBinary(), "", bounded());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "run-time error\nF6100: READ() - \"77777777777777777777777777777777...\" is beyond the integer range "
            "-2147483648 to 2147483647 (number of grid points, line 1 of dados.ent)\n");
  for (const std::string& name : kOutputs) EXPECT_FALSE(s.has(name)) << name;
}

TEST(Hostile, AMegabyteRemarkAndAMegabyteTitleStillRunNormally) {
  const std::string remark(1 << 20, 'r');
  std::string title(1 << 20, 'x');
  title.insert(title.begin(), '\'');
  title.push_back('\'');
  const std::string data = "5 " + remark + "\r\n1.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n" + title + "\r\n";
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  const RunResult r = s.run(fixedClockBinary(), kClock, bounded());
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  std::string cut(100, 'x');
  cut.insert(cut.begin(), '\'');
  cut.push_back('\'');
  EXPECT_BYTES_EQ(fullRun(dataFile("5", "1.0", "0", "100", "45", "0", cut)).at("saida.txt"), s.get("saida.txt"));
}

TEST(Hostile, AMillionBlankLinesArePassedOver) {
  std::string blanks;
  for (int i = 0; i < 1000000; ++i) blanks += (i % 2 == 0) ? "\r\n" : " \t\n";
  {
    Scratch s;
    s.put("dados.ent", blanks + dataFile("5"));
    putScripts(s);
    const RunResult r = s.run(fixedClockBinary(), kClock, bounded());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_BYTES_EQ(fullRun(dataFile("5")).at("T.dat"), s.get("T.dat"));
  }
  {
    Scratch s;
    s.put("dados.ent", blanks);
    putScripts(s);
    const RunResult r = s.run(programBinary(), "", bounded());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "run-time error\nF6501: READ() - dados.ent ends before value 1 of 10 (number of grid points); "
              "each value starts a line of its own\n");
    EXPECT_EQ(s.get("dados.ent"), blanks);
    for (const std::string& name : kOutputs) EXPECT_FALSE(s.has(name)) << name;
  }
}

// Noise ends the run with one report (or, for the noise that happens to hold ten
// values, runs normally), never with a crash, a signal or a second box.
void checkNoiseRun(const std::string& data, const std::string& trace) {
  SCOPED_TRACE(trace);
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  const RunResult r = s.run(programBinary(), "", bounded());
  ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.errors;
  EXPECT_EQ(s.get("dados.ent"), data);
  if (r.status == 0) {
    EXPECT_EQ(r.errors, "");
    return;
  }
  const std::vector<std::string> boxes = boxesOf(r.errors);
  ASSERT_EQ(boxes.size(), 1u) << r.errors;
  const std::string& box = boxes[0];
  if (startsWithCode(box, 'F') && box.compare(5, 11, ": READ() - ") == 0) {
    EXPECT_EQ(box.find('\n'), std::string::npos) << box;
    for (const std::string& name : kOutputs) EXPECT_FALSE(s.has(name)) << name << " after a failure in dados.ent";
  } else {
    const bool math = startsWithCode(box, 'M') && box.compare(5, 9, ": MATH\n- ") == 0;
    const bool storage = box.compare(0, 8, "F6772\n- ") == 0;
    EXPECT_TRUE(math || storage) << box;
  }
}

TEST(Hostile, BinaryNoiseEndsWithOneClearReport) {
  const std::uint64_t seed = testSeed(0x6e015e01u);
  std::mt19937_64 random(seed);
  for (int file = 0; file < 4; ++file) {
    std::string noise(256 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    checkNoiseRun(noise, seedNote(seed) + ", file " + std::to_string(file) + " of raw bytes");
  }
  // Noise of the reader's own characters after a sane node count reaches far deeper.
  const std::string alphabet = "0123456789+-.eEdD,/*'\"()# \t\r\n\n\nx";
  for (int file = 0; file < 8; ++file) {
    std::string noise = "11\n";
    for (int i = 0; i < 4096; ++i) noise += alphabet[random() % alphabet.size()];
    checkNoiseRun(noise, seedNote(seed) + ", file " + std::to_string(file) + " of reader characters");
  }
}

}  // namespace
}  // namespace zandovir::e2e
