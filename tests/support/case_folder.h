// Scratch folders and whole runs of the built program: a case folder with fake
// `notepad` and `wgnuplot` on PATH that log their command lines, the data files
// and plot scripts of the cases, and byte-for-byte comparison of whole files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zandovir::test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The first lines where two byte strings differ, for failure messages.
inline std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at > 80 ? at - 80 : 0;
  std::ostringstream out;
  out << "sizes " << expected.size() << " (expected) and " << actual.size() << " (actual); first difference at byte "
      << at << "\n--- expected from byte " << from << ":\n"
      << expected.substr(from, 200) << "\n--- actual from byte " << from << ":\n"
      << actual.substr(from, 200);
  return out.str();
}

#define EXPECT_BYTES_EQ(expected, actual)                                                           \
  do {                                                                                              \
    const std::string zExpected_ = (expected);                                                      \
    const std::string zActual_ = (actual);                                                          \
    EXPECT_TRUE(zExpected_ == zActual_) << ::zandovir::test::firstDifference(zExpected_, zActual_); \
  } while (0)

// A fresh, empty folder under the system's temporary folder, removed with all it
// holds at the end, whatever permissions a test left on it. The name carries the
// process and a counter: tests running side by side never share one.
struct ScratchFolder {
  fs::path path;

  explicit ScratchFolder(const std::string& purpose) {
    static std::atomic<unsigned> counter{0};
    path = fs::temp_directory_path() /
           ("zandovir-" + purpose + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// The process's current folder is `folder` while the guard lives.
struct InFolder {
  fs::path previous = fs::current_path();
  explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

struct RunResult {
  int status = -1;
  std::string errors;   // standard error
  std::string output;   // standard output; on a terminal, all the terminal showed
  std::string launches; // the fake viewers' log, one command line per line
};

// A scratch case folder with a bin/ of fake viewers beside it; removed at the end.
struct Scratch {
  ScratchFolder scratch{"e2e"};
  fs::path root = scratch.path;
  fs::path dir = root / "case";  // the case folder, the program's current folder
  fs::path bin = root / "bin";

  Scratch() {
    fs::create_directories(dir);
    fs::create_directories(bin);
    // Each fake logs its name and arguments; notepad may also run an edit script.
    writeFile(bin / "notepad",
              "#!/bin/sh\necho \"notepad $*\" >> \"$(dirname \"$0\")/launches\"\n"
              "if [ -f \"$(dirname \"$0\")/edit.sh\" ] && [ \"$1\" = dados.ent ]; then . \"$(dirname \"$0\")/edit.sh\"; fi\n");
    writeFile(bin / "wgnuplot", "#!/bin/sh\necho \"wgnuplot $*\" >> \"$(dirname \"$0\")/launches\"\n");
    fs::permissions(bin / "notepad", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(bin / "wgnuplot", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  void put(const std::string& name, const std::string& bytes) const { writeFile(dir / name, bytes); }
  std::string get(const std::string& name) const { return readFile(dir / name); }
  bool has(const std::string& name) const { return fs::exists(dir / name); }

  // Copies every file of `folder` into the case folder.
  void putAllOf(const fs::path& folder) const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }

  // Runs `binary args` in the case folder with no terminal; `prefix` goes before it
  // on the command line (for instance a ulimit).
  RunResult run(const std::string& binary, const std::string& args = "", const std::string& prefix = "") const {
    const fs::path errors = root / "stderr";
    const fs::path output = root / "stdout";
    const fs::path status = root / "status";
    const std::string command = "cd " + shellQuote(dir.string()) + " && " + prefix + " PATH=" +
                                shellQuote(bin.string()) + ":\"$PATH\" " + shellQuote(binary) + " " + args +
                                " </dev/null >" + shellQuote(output.string()) + " 2>" +
                                shellQuote(errors.string()) + "; echo $? > " + shellQuote(status.string());
    const std::string wrapped = "sh -c " + shellQuote(command);
    RunResult result;
    if (std::system(wrapped.c_str()) != 0) return result;
    result.status = std::atoi(readFile(status).c_str());
    result.errors = readFile(errors);
    result.output = readFile(output);
    result.launches = readFile(bin / "launches");
    return result;
  }
};

// What the user types on the terminal once the terminal shows `shown`.
struct Keystrokes {
  std::string shown;
  std::string typed;
};

// Runs `binary` in the case folder on a pseudo-terminal (util-linux `script`). Each
// step's keys are typed once the terminal shows the step's text, never earlier;
// the input stays open until the program has ended. The result's output is what
// the terminal showed. Every wait is bounded: a program that never shows a text
// or never ends is stopped after a minute instead of holding the suite.
inline RunResult runInTerminal(const Scratch& s, const std::string& binary, const std::vector<Keystrokes>& steps) {
  const fs::path shown = s.root / "shown";
  const fs::path status = s.root / "status";
  const fs::path ended = s.root / "ended";
  // waitFor FILE TEXT: polls for TEXT in FILE, at most 60 s.
  std::string typist =
      "waitFor() { n=0; until grep -qF -- \"$2\" \"$1\" 2>/dev/null || [ -e " + shellQuote(ended.string()) +
      " ] || [ $n -ge 1200 ]; do sleep 0.05; n=$((n + 1)); done; }; ";
  for (const Keystrokes& step : steps) {
    typist += "waitFor " + shellQuote(shown.string()) + " " + shellQuote(step.shown) + "; printf %s " +
              shellQuote(step.typed) + "; ";
  }
  typist += "n=0; until [ -e " + shellQuote(ended.string()) +
            " ] || [ $n -ge 1200 ]; do sleep 0.05; n=$((n + 1)); done";
  const std::string inner = "PATH=" + shellQuote(s.bin.string()) + ":\"$PATH\" " + shellQuote(binary);
  const std::string command = "cd " + shellQuote(s.dir.string()) + " && : > " + shellQuote(shown.string()) +
                              " && { " + typist + "; } | { timeout 60 script -qefc " + shellQuote(inner) +
                              " /dev/null > " + shellQuote(shown.string()) + " 2>&1; echo $? > " +
                              shellQuote(status.string()) + "; touch " + shellQuote(ended.string()) + "; }";
  RunResult result;
  if (std::system(("sh -c " + shellQuote(command)).c_str()) != 0) return result;
  result.status = std::atoi(readFile(status).c_str());
  result.output = readFile(shown);
  return result;
}

// AddressSanitizer reserves terabytes of shadow address space at start, so a
// program built with it cannot run under a lowered address-space limit at all.
inline bool builtWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// The program as users get it, and the same program with its clock set.
inline std::string programBinary() { return ZANDOVIR_BINARY; }
inline std::string fixedClockBinary() { return ZANDOVIR_FIXED_CLOCK_BINARY; }
inline fs::path sourceFolder() { return ZANDOVIR_SOURCE_DIR; }

// Six user records of a plot script, ending with CR LF.
inline std::string sixUserRecords(const std::string& table) {
  return "set xlabel 'x'\r\nset ylabel 'value'\r\nset key top left\r\nset grid\r\n"
         "plot '" + table + "' using 1:2 with lines title 'analytic', '" + table +
         "' using 1:3 with points title 'numeric'\r\npause mouse close\r\n";
}

// The four plot scripts, each with six user records.
inline void putScripts(const Scratch& s) {
  for (const char* field : {"T", "u", "e", "s"}) {
    s.put(std::string(field) + ".gnu", sixUserRecords(std::string(field) + ".dat"));
  }
}

// A data file of ten records, CR LF: node count, length, the two end temperatures,
// conductivity, heat source, then fixed material values and the title.
inline std::string dataFile(const std::string& n, const std::string& length = "1.0", const std::string& tl = "0",
                            const std::string& tr = "100", const std::string& k = "45", const std::string& q = "0",
                            const std::string& title = "'Caso'") {
  return n + "\r\n" + length + "\r\n" + tl + "\r\n" + tr + "\r\n" + k + "\r\n" + q +
         "\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n" + title + "\r\n";
}

// True when `command`, run by sh, ends with status 0.
inline bool shellSucceeds(const std::string& command) {
  return std::system(("sh -c " + shellQuote(command)).c_str()) == 0;
}

// True when `part` is where `whole` begins: what a run stopped early leaves of a file.
inline bool isPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The five files a run writes (the plot scripts aside).
inline const std::vector<std::string> kRunOutputs = {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat"};

// Every regular file of a scratch case folder, by name.
inline std::map<std::string, std::string> filesOf(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(s.dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// The files a run of `data` writes, with its clock set to `clock`, when nothing
// stands in its way: the reference that a run stopped early is compared with.
inline std::map<std::string, std::string> fullRun(const std::string& data, const std::string& clock) {
  Scratch s;
  s.put("dados.ent", data);
  putScripts(s);
  const RunResult r = s.run(fixedClockBinary(), clock);
  EXPECT_EQ(r.status, 0) << "the reference run failed: " << r.errors;
  return filesOf(s);
}

}  // namespace zandovir::test
