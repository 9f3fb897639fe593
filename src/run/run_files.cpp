#include "run/run_files.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <string_view>

#include "outputs/outputs.h"
#include "platform/platform.h"
#include "run/case_warnings.h"
#include "textio/bounded_text.h"
#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

constexpr const char* kRunFileNames[kRunFileCount] = {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat"};

// Where each file stands for a failure report. Filled before the first write, read
// by the trap handler: plain data, the times already in words.
enum class FileState { absent, earlier, writing, written };
struct FileNote {
  bool earlier = false;  // the file was there before the run
  bool begun = false;    // the run has begun the step that writes it
  bool written = false;  // and has written it whole
  char when[20] = {};    // its last change before the run: "12/12/2026 21:40"
};
FileNote gFiles[kRunFileCount];

constexpr std::uint64_t kGigabyte = 1'000'000'000;

// "12/12/2026 21:40": day, month, year, hour and minute, each padded with zeros.
void dateAndTime(const platform::ClockReading& clock, char (&out)[20]) {
  const auto two = [](std::int32_t value) { return value >= 0 && value < 100 ? value : 0; };
  std::snprintf(out, sizeof out, "%02d/%02d/%04d %02d:%02d", static_cast<int>(two(clock.day)),
                static_cast<int>(two(clock.month)), static_cast<int>(clock.year % 10000),
                static_cast<int>(two(clock.hour)), static_cast<int>(two(clock.minute)));
}

// "5.92 GB": bytes in gigabytes with two decimals.
void addGigabytes(BoundedText& text, std::uint64_t bytes) {
  const std::uint64_t hundredths = (bytes + kGigabyte / 200) / (kGigabyte / 100);
  text.add(hundredths / 100);
  text.add(".");
  if (hundredths % 100 < 10) text.add("0");
  text.add(hundredths % 100);
  text.add(" GB");
}

// A size as a person reads it: gigabytes from 1 GB on, else bytes.
void addSize(BoundedText& text, std::uint64_t bytes) {
  if (bytes >= kGigabyte) {
    addGigabytes(text, bytes);
  } else {
    text.add(bytes);
    text.add(" bytes");
  }
}

// Names joined as a person lists them: "a", "a and b", "a, b and c".
struct NameList {
  const char* names[kRunFileCount];
  int count = 0;
  void add(BoundedText& text) const {
    for (int i = 0; i < count; ++i) {
      text.add(i == 0 ? "" : i + 1 == count ? " and " : ", ");
      text.add(names[i]);
    }
  }
};

// Where file i stands now. A step begun may not have cut its file yet (its open
// failed): only a file open for writing is cut.
FileState stateOf(int i) {
  const FileNote& note = gFiles[i];
  if (note.written) return FileState::written;
  if (note.begun && isOpenForWriting(kRunFileNames[i])) return FileState::writing;
  return note.earlier ? FileState::earlier : FileState::absent;
}

// The files in `state`.
NameList filesIn(FileState state) {
  NameList list;
  for (int i = 0; i < kRunFileCount; ++i) {
    if (stateOf(i) == state) list.names[list.count++] = kRunFileNames[i];
  }
  return list;
}

// The earlier files, with one time for all where they share it, else each its own.
void addEarlier(BoundedText& text, const NameList& earlier) {
  bool oneTime = true;
  const FileNote* first = nullptr;
  for (int i = 0; i < kRunFileCount; ++i) {
    if (stateOf(i) != FileState::earlier) continue;
    if (first == nullptr) first = &gFiles[i];
    oneTime = oneTime && std::string_view(gFiles[i].when) == first->when;
  }
  if (oneTime) {
    earlier.add(text);
    text.add(earlier.count == 1 ? " is left from an earlier run (" : " are left from an earlier run (");
    text.add(first->when);
    text.add(")");
    return;
  }
  int listed = 0;
  for (int i = 0; i < kRunFileCount; ++i) {
    if (stateOf(i) != FileState::earlier) continue;
    text.add(listed == 0 ? "" : listed + 1 == earlier.count ? " and " : ", ");
    ++listed;
    text.add(kRunFileNames[i]);
    text.add(" (");
    text.add(gFiles[i].when);
    text.add(")");
  }
  text.add(" are left from earlier runs");
}

// The line of a failure report: "saida.txt and u.dat are cut short; e.dat and
// s.dat are left from an earlier run (12/12/2026 21:40)".
std::size_t whatIsLeft(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  BoundedText text(out, capacity);
  const NameList cut = filesIn(FileState::writing);
  const NameList earlier = filesIn(FileState::earlier);
  if (cut.count > 0) {
    cut.add(text);
    text.add(cut.count == 1 ? " is cut short by this failure" : " are cut short by this failure");
  }
  if (earlier.count > 0) {
    text.add(cut.count > 0 ? "; " : "");
    addEarlier(text, earlier);
  }
  return text.length;
}

// Progress: the clock is read only at a check, every few thousand rows.
std::chrono::steady_clock::time_point gProgressStart = std::chrono::steady_clock::now();
std::chrono::steady_clock::time_point gPausedAt = gProgressStart;
constexpr std::chrono::milliseconds kQuietSpell{1000};

// The time from `from` to now; zero where the clock went back or cannot be read (a
// failed reading is any number at all), and never an overflow.
std::chrono::steady_clock::duration elapsedSince(std::chrono::steady_clock::time_point from) {
  using Duration = std::chrono::steady_clock::duration;
  const Duration::rep now = std::chrono::steady_clock::now().time_since_epoch().count();
  const Duration::rep then = from.time_since_epoch().count();
  if (now <= then) return Duration::zero();
  const std::uint64_t ticks = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(then);
  const std::uint64_t most = static_cast<std::uint64_t>(std::numeric_limits<Duration::rep>::max());
  return Duration(static_cast<Duration::rep>(ticks < most ? ticks : most));
}

void showTableProgress(const char* table, std::uint64_t done, std::uint64_t rows) {
  if (elapsedSince(gProgressStart) < kQuietSpell || rows == 0) return;
  char line[96];
  std::snprintf(line, sizeof line, "writing %s: %d%%", table, static_cast<int>(done * 100 / rows));
  platform::showProgress(line);
}

}  // namespace

const char* runFileName(RunFile file) { return kRunFileNames[static_cast<int>(file)]; }

std::uint64_t runFileBytes(std::int32_t nodeCount) {
  // The report: 752 bytes of fixed records and four rows of 74 bytes a node; each
  // table one row of 74 bytes a node.
  const std::uint64_t n = static_cast<std::uint64_t>(nodeCount);
  return 752 + 4 * 74 * n + 4 * 74 * n;
}

void surveyRunFiles(std::int32_t nodeCount) {
  std::uint64_t replaced = 0;
  for (int i = 0; i < kRunFileCount; ++i) {
    platform::FileFacts facts;
    gFiles[i] = FileNote{};
    if (platform::fileOps().fileFacts(kRunFileNames[i], &facts) != platform::SysError::none) continue;
    gFiles[i].earlier = true;
    dateAndTime(facts.modified, gFiles[i].when);
    replaced += facts.size;
  }
  const std::uint64_t needed = runFileBytes(nodeCount);
  char text[400];
  if (needed > kGigabyte) {
    BoundedText size(text, sizeof text);
    size.add("this run writes ");
    addGigabytes(size, needed);
    size.add(" (");
    size.add(needed);
    size.add(" bytes): saida.txt ");
    addGigabytes(size, needed - 4 * 74 * static_cast<std::uint64_t>(nodeCount));
    size.add(", and T.dat, u.dat, e.dat and s.dat ");
    addGigabytes(size, 74 * static_cast<std::uint64_t>(nodeCount));
    size.add(" each");
    inform(text);
  }
  std::uint64_t free = 0;
  if (platform::fileOps().freeSpace(".", &free) != platform::SysError::none) return;
  const std::uint64_t room = free > UINT64_MAX - replaced ? UINT64_MAX : free + replaced;
  if (needed <= room) return;
  BoundedText full(text, sizeof text);
  full.add("warning: this run's files need ");
  addSize(full, needed);
  full.add(", but the file system of this folder has ");
  addSize(full, room);
  full.add(" for them (the files they replace included): the run will end with a full disk; fewer grid points "
           "need proportionally less");
  warn(text);
}

void tellWhatFailuresLeave() { setFailureAftermath(whatIsLeft); }

void beginRunFile(RunFile file) { gFiles[static_cast<int>(file)].begun = true; }

void endRunFile(RunFile file) { gFiles[static_cast<int>(file)].written = true; }

void watchTableProgress() {
  gProgressStart = std::chrono::steady_clock::now();
  setTableProgress(showTableProgress);
}

void pauseProgressClock() { gPausedAt = std::chrono::steady_clock::now(); }

// The start moves on by the pause, so that waiting for a viewer is not working time;
// a start that would pass the end of the clock's range stays where it is.
void resumeProgressClock() {
  const std::chrono::steady_clock::duration paused = elapsedSince(gPausedAt);
  if (gProgressStart.time_since_epoch() <= std::chrono::steady_clock::duration::max() - paused) {
    gProgressStart += paused;
  }
}

}  // namespace zandovir
