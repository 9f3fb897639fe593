// The program as installed: `cmake --install` into a scratch prefix, the Debian
// package that cpack makes, and (as root in CI) that package installed and removed.
// The installed program runs from a copy of the installed example with nothing on
// PATH but the system's folders, and must write what the program of the build
// folder writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::test {
namespace {

namespace fs = std::filesystem;

const char* const kOutputs[] = {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat", "T.gnu", "u.gnu", "e.gnu", "s.gnu"};
const char* const kExample[] = {"dados.ent", "T.gnu", "u.gnu", "e.gnu", "s.gnu"};

// Runs a shell command line; its exit status, -1 when it could not run.
int shell(const std::string& command) {
  const int status = std::system(("sh -c " + shellQuote(command)).c_str());
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

bool have(const char* program) { return shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// The program run as from a desktop or a cron job: no terminal, no display, and
// PATH=/usr/bin:/bin, in `folder`.
RunResult runBare(const std::string& program, const fs::path& folder) {
  const fs::path errors = folder.parent_path() / (folder.filename().string() + ".err");
  const fs::path status = folder.parent_path() / (folder.filename().string() + ".status");
  const int ran = shell("cd " + shellQuote(folder.string()) +
                        " && env -u DISPLAY -u WAYLAND_DISPLAY -u VISUAL -u EDITOR PATH=/usr/bin:/bin setsid -w " +
                        shellQuote(program) + " </dev/null >/dev/null 2>" + shellQuote(errors.string()) +
                        "; echo $? > " + shellQuote(status.string()));
  RunResult result;
  if (ran != 0) return result;
  result.status = std::atoi(readFile(status).c_str());
  result.errors = readFile(errors);
  return result;
}

// Copies the five files of a case folder.
void copyCase(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const char* name : kExample) fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
}

// The first three records of the report: a blank one, the case with the run's
// date, and the run's time.
std::string stampOf(const fs::path& folder) {
  const std::string report = readFile(folder / "saida.txt");
  std::size_t from = 0;
  for (int record = 0; record < 3; ++record) {
    const std::size_t end = report.find("\r\n", from);
    if (end == std::string::npos) return report;
    from = end + 2;
  }
  return report.substr(0, from);
}

// Runs `program` on a copy of `example` and the build folder's program on another
// copy, again until both runs fall in the same second, and compares every output
// file byte for byte.
void expectSameRunAsTheBuildFolder(const Scratch& s, const std::string& program, const fs::path& example) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const fs::path installed = s.root / ("installed-" + std::to_string(attempt));
    const fs::path built = s.root / ("built-" + std::to_string(attempt));
    copyCase(example, installed);
    copyCase(sourceFolder() / "examples", built);
    const RunResult mine = runBare(program, installed);
    const RunResult theirs = runBare(programBinary(), built);
    ASSERT_EQ(mine.status, 0) << mine.errors;
    EXPECT_EQ(mine.errors, "") << "nothing on standard error";
    ASSERT_EQ(theirs.status, 0) << theirs.errors;
    if (stampOf(installed) != stampOf(built)) continue;  // a second passed between the runs
    for (const char* name : kOutputs) {
      SCOPED_TRACE(name);
      EXPECT_BYTES_EQ(readFile(built / name), readFile(installed / name));
    }
    return;
  }
  ADD_FAILURE() << "five pairs of runs never fell in the same second";
}

void expectExecutable(const fs::path& path) {
  EXPECT_TRUE(fs::is_regular_file(path)) << path;
  EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
}

// `cmake --install` of the build folder into `prefix`, its record of the install in
// `record` (the build folder's own record, of the user's install, stays as it is);
// the log on failure.
void installInto(const fs::path& prefix, const fs::path& record, const fs::path& log) {
  ASSERT_EQ(shell("ZANDOVIR_INSTALL_RECORD=" + shellQuote(record.string()) + " " +
                  shellQuote(ZANDOVIR_CMAKE_COMMAND) + " --install " + shellQuote(ZANDOVIR_BUILD_DIR) + " --prefix " +
                  shellQuote(prefix.string()) + " >" + shellQuote(log.string()) + " 2>&1"),
            0)
      << readFile(log);
}

TEST(Install, IntoAScratchPrefixTheProgramRunsTheInstalledExampleWithNothingOnPath) {
  Scratch s;
  const fs::path prefix = s.root / "prefix";
  const fs::path record = s.root / "install_record.txt";
  ASSERT_NO_FATAL_FAILURE(installInto(prefix, record, s.root / "log"));
  expectExecutable(prefix / "bin/zandovir");
  for (const char* name : {"notepad", "wgnuplot", "zandovir-draw", "plot-script.sh"}) {
    if (std::string(name) != "plot-script.sh") expectExecutable(prefix / "libexec/zandovir" / name);
    EXPECT_BYTES_EQ(readFile(sourceFolder() / "tools" / name),
                    readFile(prefix / "libexec/zandovir" / name));
  }
  for (const char* name : kExample) {
    EXPECT_BYTES_EQ(readFile(sourceFolder() / "examples" / name),
                    readFile(prefix / "share/zandovir/examples" / name));
  }
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zandovir/README.md"));
  const fs::path manual = prefix / "share/man/man1/zandovir.1.gz";
  ASSERT_TRUE(fs::is_regular_file(manual));
  EXPECT_EQ(shell("gzip -dc " + shellQuote(manual.string()) + " | grep -q '^\\.TH ZANDOVIR 1'"), 0);
  EXPECT_BYTES_EQ(readFile(sourceFolder() / "docs/debian/copyright"),
                  readFile(prefix / "share/doc/zandovir/copyright"));
  EXPECT_EQ(shell("gzip -dc " + shellQuote((prefix / "share/doc/zandovir/changelog.gz").string()) +
                  " | cmp -s - " + shellQuote((sourceFolder() / "docs/debian/changelog").string())),
            0)
      << "share/doc/zandovir/changelog.gz is docs/debian/changelog compressed";
  expectSameRunAsTheBuildFolder(s, (prefix / "bin/zandovir").string(), prefix / "share/zandovir/examples");

  // The uninstall from the install's record leaves no file and none of the program's folders.
  const fs::path log = s.root / "uninstall.log";
  ASSERT_EQ(shell(shellQuote(ZANDOVIR_CMAKE_COMMAND) + " -DRECORD=" + shellQuote(record.string()) + " -P " +
                  shellQuote((sourceFolder() / "cmake/uninstall.cmake").string()) + " >" + shellQuote(log.string()) +
                  " 2>&1"),
            0)
      << readFile(log);
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    EXPECT_TRUE(entry.is_directory()) << entry.path() << " is left after the uninstall";
  }
  for (const char* folder : {"libexec/zandovir", "share/zandovir", "share/doc/zandovir"}) {
    EXPECT_FALSE(fs::exists(prefix / folder)) << folder;
  }
  EXPECT_FALSE(fs::exists(record));
}

#ifdef ZANDOVIR_STUDY_BINARY
// The study is installed beside the program and launches its plot the same way:
// through the adapters' folder after the user's PATH.
TEST(Install, TheStudyIsInstalledBesideTheProgramAndFindsTheAdapters) {
  Scratch s;
  const fs::path prefix = s.root / "prefix";
  ASSERT_NO_FATAL_FAILURE(installInto(prefix, s.root / "install_record.txt", s.root / "log"));
  expectExecutable(prefix / "bin/zandovir-study");
  const fs::path manual = prefix / "share/man/man1/zandovir-study.1.gz";
  ASSERT_TRUE(fs::is_regular_file(manual));
  EXPECT_EQ(shell("gzip -dc " + shellQuote(manual.string()) + " | grep -q '^\\.TH ZANDOVIR\\\\-STUDY 1'"), 0);
  // Adapters that log how they were called stand in for the installed ones.
  const fs::path adapters = fs::canonical(prefix / "libexec/zandovir");
  const fs::path log = s.root / "launches";
  for (const char* name : {"notepad", "wgnuplot"}) {
    writeFile(adapters / name, "#!/bin/sh\necho \"${0##*/} $* PATH=$PATH\" >> " + shellQuote(log.string()) + "\n");
  }
  const fs::path folder = s.root / "study";
  copyCase(prefix / "share/zandovir/examples", folder);
  ASSERT_EQ(shell("cd " + shellQuote(folder.string()) + " && env PATH=/usr/bin:/bin " +
                  shellQuote((prefix / "bin/zandovir-study").string()) + " --max-nodes 81 </dev/null >/dev/null 2>" +
                  shellQuote((s.root / "err").string())),
            0)
      << readFile(s.root / "err");
  EXPECT_EQ(readFile(log), "wgnuplot convergence.gnu PATH=/usr/bin:/bin:" + adapters.string() + "\n");
}
#endif

// ---------------------------------------------------------------- the Debian package

bool sanitizedBuild() { return builtWithAddressSanitizer(); }

// Makes the .deb with cpack into `folder`; its path, or "" with the log in *why.
std::string makeDebianPackage(const fs::path& folder, std::string* why) {
  const fs::path log = folder / "cpack.log";
  fs::create_directories(folder);
  const int status = shell("cd " + shellQuote(ZANDOVIR_BUILD_DIR) + " && " + shellQuote(ZANDOVIR_CPACK_COMMAND) +
                           " -G DEB -B " + shellQuote(folder.string()) + " >" + shellQuote(log.string()) + " 2>&1");
  if (status != 0) {
    *why = readFile(log);
    return "";
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".deb") return entry.path().string();
  }
  *why = "cpack made no .deb:\n" + readFile(log);
  return "";
}

std::string debianSkipReason() {
  if (sanitizedBuild()) return "the package is made from the Release build, not the sanitizer build";
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"}) {
    if (!have(tool)) return std::string(tool) + " is not installed (Debian: dpkg-dev, file)";
  }
  return "";
}

std::string capture(const std::string& command, const Scratch& s) {
  const fs::path out = s.root / "captured";
  if (shell(command + " >" + shellQuote(out.string()) + " 2>&1") != 0) return "(failed) " + readFile(out);
  return readFile(out);
}

TEST(Package, TheDebHoldsTheProgramTheAdaptersTheExampleAndTheManualPage) {
  if (const std::string reason = debianSkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  Scratch s;
  std::string why;
  const std::string deb = makeDebianPackage(s.root / "package", &why);
  ASSERT_FALSE(deb.empty()) << why;
  const std::string contents = capture("dpkg-deb -c " + shellQuote(deb), s);
  for (const char* entry : {"./usr/bin/zandovir", "./usr/libexec/zandovir/notepad", "./usr/libexec/zandovir/wgnuplot",
                            "./usr/libexec/zandovir/zandovir-draw", "./usr/libexec/zandovir/plot-script.sh",
                            "./usr/share/zandovir/examples/dados.ent", "./usr/share/zandovir/examples/T.gnu",
                            "./usr/share/zandovir/examples/u.gnu", "./usr/share/zandovir/examples/e.gnu",
                            "./usr/share/zandovir/examples/s.gnu", "./usr/share/man/man1/zandovir.1.gz",
                            "./usr/share/doc/zandovir/README.md", "./usr/share/doc/zandovir/copyright",
                            "./usr/share/doc/zandovir/changelog.gz"}) {
    EXPECT_NE(contents.find(std::string(" ") + entry + "\n"), std::string::npos) << entry << " in\n" << contents;
  }
#ifdef ZANDOVIR_STUDY_BINARY
  EXPECT_NE(contents.find(" ./usr/bin/zandovir-study\n"), std::string::npos) << contents;
  EXPECT_NE(contents.find(" ./usr/share/man/man1/zandovir-study.1.gz\n"), std::string::npos) << contents;
#endif
  for (const char* program : {"./usr/bin/zandovir", "./usr/libexec/zandovir/notepad"}) {
    const std::size_t at = contents.find(program);
    ASSERT_NE(at, std::string::npos);
    const std::size_t line = contents.rfind('\n', at) + 1;
    EXPECT_EQ(contents.substr(line, 16), "-rwxr-xr-x root/") << program;
  }
  // Depends: only what the program's own libraries need; the viewers are recommended.
  std::string depends = capture("dpkg-deb -f " + shellQuote(deb) + " Depends", s);
  ASSERT_EQ(depends.find("(failed)"), std::string::npos) << depends;
  for (std::size_t at = 0; at < depends.size();) {
    std::size_t end = depends.find(',', at);
    if (end == std::string::npos) end = depends.size();
    std::string item = depends.substr(at, end - at);
    item.erase(0, item.find_first_not_of(' '));
    const std::string name = item.substr(0, item.find_first_of(" \n"));
    EXPECT_TRUE(name == "libc6" || name == "libstdc++6" || name == "libgcc-s1") << "depends on " << item;
    at = end + 1;
  }
  const std::string recommends = capture("dpkg-deb -f " + shellQuote(deb) + " Recommends", s);
  EXPECT_NE(recommends.find("gnuplot"), std::string::npos) << recommends;
  EXPECT_NE(recommends.find("editor"), std::string::npos) << recommends;
}

// Debian's own checker: a copyright file, a changelog, a manual page for each
// program, description lines of at most 80 columns, and the rest of its rules.
// Every error and every warning fails; its notes ("I:") do not.
TEST(Package, LintianFindsNoErrorAndNoWarning) {
  if (const std::string reason = debianSkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  if (!have("lintian")) GTEST_SKIP() << "lintian is not installed (Debian: lintian)";
  Scratch s;
  std::string why;
  const std::string deb = makeDebianPackage(s.root / "package", &why);
  ASSERT_FALSE(deb.empty()) << why;
  const fs::path report = s.root / "lintian.txt";
  // --fail-on none: a nonzero status means lintian itself could not check the package.
  ASSERT_EQ(shell("lintian --fail-on none " + shellQuote(deb) + " >" + shellQuote(report.string()) + " 2>&1"), 0)
      << readFile(report);
  std::istringstream lines(readFile(report));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
  }
}

// Removes the package at the end of the test, whatever happened in it.
struct InstalledPackage {
  bool installed = false;
  ~InstalledPackage() {
    if (installed) shell("dpkg -r zandovir >/dev/null 2>&1");
  }
};

TEST(Package, TheDebInstallsRunsAndIsRemoved) {
  if (const std::string reason = debianSkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  if (geteuid() != 0) GTEST_SKIP() << "dpkg -i needs root";
  const char* ci = std::getenv("CI");
  const char* optIn = std::getenv("ZANDOVIR_TEST_DPKG");
  if ((ci == nullptr || std::string(ci) != "true") && (optIn == nullptr || std::string(optIn) != "1")) {
    GTEST_SKIP() << "installs into the system: runs in CI (CI=true) or with ZANDOVIR_TEST_DPKG=1";
  }
  if (shell("dpkg -s zandovir >/dev/null 2>&1") == 0) GTEST_SKIP() << "a zandovir package is installed already";
  Scratch s;
  std::string why;
  const std::string deb = makeDebianPackage(s.root / "package", &why);
  ASSERT_FALSE(deb.empty()) << why;
  InstalledPackage package;
  const fs::path log = s.root / "dpkg.log";
  ASSERT_EQ(shell("dpkg -i " + shellQuote(deb) + " >" + shellQuote(log.string()) + " 2>&1"), 0) << readFile(log);
  package.installed = true;
  expectExecutable("/usr/bin/zandovir");
  expectExecutable("/usr/libexec/zandovir/wgnuplot");
  expectSameRunAsTheBuildFolder(s, "/usr/bin/zandovir", "/usr/share/zandovir/examples");
  ASSERT_EQ(shell("dpkg -r zandovir >" + shellQuote(log.string()) + " 2>&1"), 0) << readFile(log);
  package.installed = false;
  EXPECT_FALSE(fs::exists("/usr/bin/zandovir"));
  EXPECT_FALSE(fs::exists("/usr/libexec/zandovir"));
  EXPECT_FALSE(fs::exists("/usr/share/zandovir"));
}

}  // namespace
}  // namespace zandovir::test
