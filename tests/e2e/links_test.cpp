// A case folder from someone else, whose names are not all regular files: symbolic
// links that lead out of the folder (to a file, to nothing, to /dev/zero), FIFOs,
// folders and devices where the run reads or writes. Each run ends at once with the
// report that names the file and says what it is; nothing is written through a
// link, and every file the run did write is what a run without the obstacle writes
// up to there. The same for the study's files and for the notepad adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

const char kClock[] = "2024 3 5 9 7 3";
// Every run is stopped after a minute, so that a run that hangs fails the test
// (status 124) instead of holding the suite; a sound run ends within a second.
const char kWatchdog[] = "timeout 60 env";
constexpr int kWatchdogFired = 124;

const char kIsLink[] = "it is a symbolic link, which the run does not follow: replace the link with a regular file";
const char kIsFifo[] = "it is a FIFO (named pipe), not a regular file: replace it with a regular file";
const char kIsFolder[] = "it is a folder, and the run needs a regular file of that name: rename or move the folder";
const char kIsDevice[] = "it is a device, not a regular file: replace it with a regular file";

enum class Entry {
  linkToFile,     // a symbolic link to ../victim/file, which holds bytes of its own
  danglingLink,   // a symbolic link to ../victim/absent, which does not exist
  linkToDevZero,  // a symbolic link to /dev/zero
  fifo,           // a FIFO nobody writes
  folder,         // an empty folder
  zeroDevice,     // a character device like /dev/zero (root only: mknod)
};

struct ObstacleCase {
  const char* name;  // the file whose name the obstacle takes
  Entry entry;
  const char* what;  // the report's words for it
};

// clang-format off
const ObstacleCase kObstacles[] = {
  // A link out of the folder, for every file the run opens.
  {"saida.txt", Entry::linkToFile,    kIsLink},
  {"T.dat",     Entry::linkToFile,    kIsLink},
  {"u.dat",     Entry::linkToFile,    kIsLink},
  {"e.dat",     Entry::linkToFile,    kIsLink},
  {"s.dat",     Entry::linkToFile,    kIsLink},
  {"T.gnu",     Entry::linkToFile,    kIsLink},
  {"u.gnu",     Entry::linkToFile,    kIsLink},
  {"e.gnu",     Entry::linkToFile,    kIsLink},
  {"s.gnu",     Entry::linkToFile,    kIsLink},
  {"dados.ent", Entry::linkToFile,    kIsLink},
  // A link to nothing: the file must not be created where it leads.
  {"saida.txt", Entry::danglingLink,  kIsLink},
  {"s.dat",     Entry::danglingLink,  kIsLink},
  {"e.gnu",     Entry::danglingLink,  kIsLink},
  // What would hang the run or spin for ever.
  {"dados.ent", Entry::linkToDevZero, kIsLink},
  {"dados.ent", Entry::fifo,          kIsFifo},
  {"T.gnu",     Entry::fifo,          kIsFifo},
  {"T.dat",     Entry::fifo,          kIsFifo},
  {"saida.txt", Entry::fifo,          kIsFifo},
  {"dados.ent", Entry::zeroDevice,    kIsDevice},
  // A folder where a file is written.
  {"saida.txt", Entry::folder,        kIsFolder},
  {"u.dat",     Entry::folder,        kIsFolder},
};
// clang-format on

const char kVictimBytes[] = "bytes of a file outside the case folder\r\n";

std::string entryName(Entry entry) {
  switch (entry) {
    case Entry::linkToFile: return "link to a file outside";
    case Entry::danglingLink: return "dangling link";
    case Entry::linkToDevZero: return "link to /dev/zero";
    case Entry::fifo: return "FIFO";
    case Entry::folder: return "folder";
    case Entry::zeroDevice: return "device";
  }
  return "?";
}

// Puts the obstacle at dir/name; false when this system cannot make it (a device
// needs root). The victim folder beside the case folder holds the link targets.
bool makeObstacle(const Scratch& s, const std::string& name, Entry entry, const std::string& victimBytes) {
  const fs::path at = s.dir / name;
  fs::remove(at);
  fs::create_directories(s.root / "victim");
  switch (entry) {
    case Entry::linkToFile:
      writeFile(s.root / "victim" / "file", victimBytes);
      fs::create_symlink("../victim/file", at);
      return true;
    case Entry::danglingLink: fs::create_symlink("../victim/absent", at); return true;
    case Entry::linkToDevZero: fs::create_symlink("/dev/zero", at); return true;
    case Entry::fifo: return mkfifo(at.c_str(), 0644) == 0;
    case Entry::folder: return fs::create_directory(at);
    case Entry::zeroDevice: return mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
  }
  return false;
}

// The obstacle is still there as it was put.
void expectObstacleKept(const Scratch& s, const std::string& name, Entry entry) {
  const fs::path at = s.dir / name;
  const fs::file_status status = fs::symlink_status(at);
  switch (entry) {
    case Entry::linkToFile: EXPECT_EQ(fs::read_symlink(at), "../victim/file"); break;
    case Entry::danglingLink: EXPECT_EQ(fs::read_symlink(at), "../victim/absent"); break;
    case Entry::linkToDevZero: EXPECT_EQ(fs::read_symlink(at), "/dev/zero"); break;
    case Entry::fifo: EXPECT_EQ(status.type(), fs::file_type::fifo); break;
    case Entry::folder: EXPECT_TRUE(fs::is_empty(at)); break;
    case Entry::zeroDevice: EXPECT_EQ(status.type(), fs::file_type::character); break;
  }
}

std::string refusal(const std::string& name, const char* what) {
  return "run-time error\nF6414: OPEN() - cannot open file " + name + ": " + what + "\n";
}

TEST(Links, EveryFileTheRunOpensIsRefusedWhenItIsNoRegularFile) {
  const std::string data = dataFile("5");
  const std::map<std::string, std::string> full = fullRun(data, kClock);
  for (const ObstacleCase& c : kObstacles) {
    SCOPED_TRACE(std::string(c.name) + " as a " + entryName(c.entry));
    Scratch s;
    s.put("dados.ent", data);
    putScripts(s);
    // A link to a data file is refused for being a link, not for what it holds.
    const std::string victim = std::string(c.name) == "dados.ent" ? data : kVictimBytes;
    if (!makeObstacle(s, c.name, c.entry, victim)) {
      std::cout << "[  SKIPPED ] " << c.name << " as a " << entryName(c.entry) << ": cannot be made here\n";
      continue;
    }
    const RunResult r = s.run(fixedClockBinary(), kClock, kWatchdog);
    ASSERT_NE(r.status, kWatchdogFired) << "the run hung";
    EXPECT_EQ(r.status, 1);
    // The refusal, then at most the report the run had begun: nothing that stands
    // at a name of the run is taken for a file of an earlier run.
    const std::string expected = refusal(c.name, c.what);
    EXPECT_EQ(r.errors.substr(0, expected.size()), expected);
    const std::string rest = r.errors.substr(std::min(r.errors.size(), expected.size()));
    EXPECT_TRUE(rest.empty() || rest == "saida.txt is cut short by this failure\n") << rest;
    expectObstacleKept(s, c.name, c.entry);
    if (c.entry == Entry::linkToFile) EXPECT_BYTES_EQ(victim, readFile(s.root / "victim" / "file"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.root / "victim" / "absent"))) << "created through the link";
    // What the run wrote before the refusal is what it writes when nothing stands in
    // its way (the report cut where the run stopped); the files it had not reached
    // are not there, or are as they were put.
    for (const auto& [name, bytes] : filesOf(s)) {
      if (name == c.name) continue;  // the link itself, followed by filesOf
      EXPECT_TRUE(isPrefix(bytes, full.at(name))) << name << ": " << firstDifference(full.at(name), bytes);
    }
    if (std::string(c.name) == "dados.ent") {
      for (const std::string& output : kRunOutputs) EXPECT_FALSE(s.has(output)) << output;
    }
  }
}

// --- The study ----------------------------------------------------------------

std::string studyBinary() { return ZANDOVIR_STUDY_BINARY; }

TEST(Links, TheStudysFilesAreRefusedWhenTheyAreLinks) {
  for (const char* name : {"convergence.dat", "convergence.gnu", "dados.ent"}) {
    for (const Entry entry : {Entry::linkToFile, Entry::danglingLink}) {
      SCOPED_TRACE(std::string(name) + " as a " + entryName(entry));
      Scratch s;
      s.put("dados.ent", dataFile("5"));
      if (!makeObstacle(s, name, entry, kVictimBytes)) FAIL() << "no link could be made";
      const RunResult r = s.run(studyBinary(), "--batch --max-nodes 9", kWatchdog);
      ASSERT_NE(r.status, kWatchdogFired) << "the study hung";
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find(refusal(name, kIsLink)), std::string::npos) << r.errors;
      expectObstacleKept(s, name, entry);
      if (entry == Entry::linkToFile) EXPECT_BYTES_EQ(kVictimBytes, readFile(s.root / "victim" / "file"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(s.root / "victim" / "absent")));
    }
  }
}

TEST(Links, TheStudyGivenAFifoForItsDataEndsAtOnce) {
  Scratch s;
  ASSERT_TRUE(makeObstacle(s, "dados.ent", Entry::fifo, ""));
  const RunResult r = s.run(studyBinary(), "--batch --max-nodes 9", kWatchdog);
  ASSERT_NE(r.status, kWatchdogFired) << "the study hung";
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find(refusal("dados.ent", kIsFifo)), std::string::npos) << r.errors;
}

// --- The notepad adapter ---------------------------------------------------------

// notepad FILE run as the program runs it, on a terminal of its own, in the case
// folder; the editor only leaves a mark that it ran.
struct NotepadRun {
  int status = -1;
  std::string screen;
  bool editorRan = false;
};

NotepadRun notepadOn(const Scratch& s, const std::string& file, const std::string& locale) {
  const fs::path editor = s.root / "editor";
  const fs::path mark = s.root / "edited";
  writeFile(editor, "#!/bin/sh\ntouch " + shellQuote(mark.string()) + "\n");
  fs::permissions(editor, fs::perms::owner_all);
  const std::string command = "cd " + shellQuote(s.dir.string()) +
                              " && env -u LC_ALL -u LC_CTYPE -u VISUAL -u DISPLAY LANG=" + locale +
                              " EDITOR=" + shellQuote(editor.string()) + " " +
                              shellQuote((sourceFolder() / "tools" / "notepad").string()) + " " + file;
  ScopedPty pty;
  NotepadRun run;
  if (!startOnTerminal(pty.session, command)) return run;
  // The time limit stops only a notepad that hangs.
  if (waitForEnd(pty.session, 60)) run.status = pty.session.status;
  run.screen = pty.session.screen;
  run.editorRan = fs::exists(mark);
  return run;
}

struct NotepadCase {
  const char* name;
  const char* file;
  Entry entry;
  const char* locale;
  const char* says;
};

// clang-format off
const NotepadCase kNotepadCases[] = {
  {"FIFO",              "dados.ent", Entry::fifo,          "C.UTF-8", "notepad: dados.ent is a FIFO (named pipe), not a regular file: replace it with a regular file; it was not opened"},
  {"link to a file",    "dados.ent", Entry::linkToFile,    "C.UTF-8", "notepad: dados.ent is a symbolic link, which notepad does not follow: replace the link with a regular file; it was not opened"},
  {"link, C locale",    "saida.txt", Entry::linkToFile,    "C",       "notepad: saida.txt is a symbolic link, which notepad does not follow"},
  {"link to /dev/zero", "dados.ent", Entry::linkToDevZero, "C.UTF-8", "notepad: dados.ent is a symbolic link"},
  {"dangling link",     "dados.ent", Entry::danglingLink,  "C.UTF-8", "notepad: dados.ent is a symbolic link"},
  {"folder",            "dados.ent", Entry::folder,        "C.UTF-8", "notepad: dados.ent is a folder, not a file; it was not opened"},
};
// clang-format on

TEST(Notepad, ANameThatIsNoRegularFileIsRefusedAndNothingIsRead) {
  for (const NotepadCase& c : kNotepadCases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    ASSERT_TRUE(makeObstacle(s, c.file, c.entry, kVictimBytes));
    const NotepadRun run = notepadOn(s, c.file, c.locale);
    EXPECT_EQ(run.status, 1) << run.screen;
    EXPECT_NE(run.screen.find(c.says), std::string::npos) << run.screen;
    EXPECT_FALSE(run.editorRan);
    expectObstacleKept(s, c.file, c.entry);
    if (c.entry == Entry::linkToFile) EXPECT_BYTES_EQ(kVictimBytes, readFile(s.root / "victim" / "file"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.root / "victim" / "absent")));
  }
}

// The bound: 1 MiB for a case file, 64 MiB for the report; a larger file is left
// unread. The large files are sparse, so the test writes next to nothing.
TEST(Notepad, AFileOverItsBoundIsNotOpened) {
  struct SizeCase {
    const char* file;
    std::uintmax_t size;
    bool opened;
  } cases[] = {
      {"dados.ent", 1048576, true},
      {"dados.ent", 1048577, false},
      {"T.gnu", 2 * 1048576, false},
      {"saida.txt", 2 * 1048576, true},
      {"saida.txt", 67108865, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.size) + " bytes");
    Scratch s;
    s.put(c.file, "21\r\n");
    fs::resize_file(s.dir / c.file, c.size);
    const NotepadRun run = notepadOn(s, c.file, "C.UTF-8");
    EXPECT_EQ(run.editorRan, c.opened) << run.screen;
    EXPECT_EQ(fs::file_size(s.dir / c.file), c.size);
    if (!c.opened) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.screen.find("notepad: " + std::string(c.file) + " is " + std::to_string(c.size) +
                                " bytes, over the "),
                std::string::npos)
          << run.screen;
      EXPECT_NE(run.screen.find("it was not opened"), std::string::npos) << run.screen;
    }
  }
}

}  // namespace
}  // namespace zandovir::e2e
