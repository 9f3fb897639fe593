// Taking an install back out: cmake/uninstall.cmake on made-up installs, and the
// README's own install recipe in a fresh copy of the tracked sources, from
// scripts/example.sh through `cmake --install` into ~/.local, the uninstall and cpack.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command line; its exit status, -1 when it could not run.
int shell(const std::string& command) {
  const int status = std::system(("sh -c " + shellQuote(command)).c_str());
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

bool have(const char* program) { return shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0; }

// Every file and folder under `root`, as paths relative to it, sorted, one a line;
// folders end with '/'.
std::string treeOf(const fs::path& root) {
  std::vector<std::string> entries;
  if (!fs::exists(root)) return "(no " + root.string() + ")\n";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    entries.push_back(entry.is_directory() && !entry.is_symlink() ? name + "/" : name);
  }
  std::sort(entries.begin(), entries.end());
  std::string tree;
  for (const std::string& entry : entries) tree += entry + "\n";
  return tree;
}

struct Uninstalled {
  int status = -1;
  std::string log;
};

// Runs the uninstall script on `record`, as `user` when one is given (a setpriv prefix).
Uninstalled uninstall(const fs::path& record, const fs::path& log, const std::string& asUser = "") {
  Uninstalled result;
  result.status = shell(asUser + " " + shellQuote(ZANDOVIR_CMAKE_COMMAND) + " -DRECORD=" + shellQuote(record.string()) +
                        " -P " + shellQuote((sourceFolder() / "cmake/uninstall.cmake").string()) + " >" +
                        shellQuote(log.string()) + " 2>&1");
  result.log = readFile(log);
  return result;
}

// ---------------------------------------------------------------- the uninstall script

// A made-up install: `installed` files (relative to the prefix) written, the record
// naming them, and `own` files of the user's written beside them.
struct MadeUpInstall {
  fs::path prefix;
  fs::path record;

  MadeUpInstall(const fs::path& root, const std::string& prefixName, const std::vector<std::string>& installed,
                const std::vector<std::string>& own) {
    prefix = root / prefixName;
    record = root / "install_record.txt";
    std::string text = prefix.string() + "\n";
    for (const std::string& name : installed) {
      fs::create_directories((prefix / name).parent_path());
      writeFile(prefix / name, "installed\n");
      text += (prefix / name).string() + "\n";
    }
    for (const std::string& name : own) {
      fs::create_directories((prefix / name).parent_path());
      writeFile(prefix / name, "the user's own\n");
    }
    writeFile(record, text);
  }
};

const std::vector<std::string> kInstalled = {
    "bin/zandovir",          "bin/zandovir-study",       "libexec/zandovir/notepad", "libexec/zandovir/wgnuplot",
    "share/zandovir/examples/dados.ent", "share/man/man1/zandovir.1.gz", "share/doc/zandovir/README.md"};

TEST(Uninstall, RemovesTheFilesAndTheProgramsOwnFoldersAndKeepsEverythingElse) {
  struct Case {
    const char* what;
    const char* prefix;              // folder of the prefix under the scratch root
    std::vector<std::string> own;    // the user's files beside the install
    const char* left;                // the tree of the prefix afterwards
  };
  // clang-format off
  const Case cases[] = {
    // shared folders stay, even empty: they may have been there before
    {"a bare prefix",                  "prefix",           {},
     "bin/\nlibexec/\nshare/\nshare/doc/\nshare/man/\nshare/man/man1/\n"},
    {"the user's files beside",        "prefix",           {"bin/mine", "share/man/man1/mine.1.gz"},
     "bin/\nbin/mine\nlibexec/\nshare/\nshare/doc/\nshare/man/\nshare/man/man1/\nshare/man/man1/mine.1.gz\n"},
    // a folder of the program's name keeps what the user put in it (a hidden file too)
    {"the user's file in the program's folder", "prefix",  {"share/zandovir/examples/.notes"},
     "bin/\nlibexec/\nshare/\nshare/doc/\nshare/man/\nshare/man/man1/\nshare/zandovir/\nshare/zandovir/examples/\n"
     "share/zandovir/examples/.notes\n"},
    // only names below the prefix count: a prefix inside a folder called zandovir keeps bin/
    {"a prefix under a zandovir folder", "zandovir/prefix", {},
     "bin/\nlibexec/\nshare/\nshare/doc/\nshare/man/\nshare/man/man1/\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder root("uninstall");
    const MadeUpInstall install(root.path, c.prefix, kInstalled, c.own);
    const Uninstalled result = uninstall(install.record, root.path / "log");
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(treeOf(install.prefix), c.left) << result.log;
    EXPECT_FALSE(fs::exists(install.record)) << "the record goes with the install";
    EXPECT_TRUE(fs::is_directory(install.prefix));
  }
}

TEST(Uninstall, FilesAlreadyGoneArePassedOver) {
  ScratchFolder root("uninstall");
  const MadeUpInstall install(root.path, "prefix", kInstalled, {});
  fs::remove(install.prefix / "bin/zandovir");
  fs::remove_all(install.prefix / "libexec");
  const Uninstalled result = uninstall(install.record, root.path / "log");
  EXPECT_EQ(result.status, 0) << result.log;
  EXPECT_EQ(treeOf(install.prefix), "bin/\nshare/\nshare/doc/\nshare/man/\nshare/man/man1/\n") << result.log;
  EXPECT_FALSE(fs::exists(install.record));
}

TEST(Uninstall, WithoutARecordThereIsNothingToDoAndNothingIsTouched) {
  ScratchFolder root("uninstall");
  const MadeUpInstall install(root.path, "prefix", kInstalled, {});
  fs::remove(install.record);
  const std::string before = treeOf(install.prefix);
  const Uninstalled result = uninstall(install.record, root.path / "log");
  EXPECT_EQ(result.status, 0) << result.log;
  EXPECT_NE(result.log.find("Nothing to uninstall"), std::string::npos) << result.log;
  EXPECT_EQ(treeOf(install.prefix), before);
}

// What cannot be removed is named, the rest goes, and the record stays so that the
// uninstall can be run again.
TEST(Uninstall, WhatCannotBeRemovedIsNamedAndTheRecordIsKept) {
  struct Case {
    const char* what;
    bool asNobody;          // run as an unprivileged user on a folder it may not write
    const char* blocked;    // the installed file that must stay
  };
  // clang-format off
  const Case cases[] = {
    {"a folder where the file was", false, "share/doc/zandovir/README.md"},
    {"a folder it may not write",   true,  "libexec/zandovir/notepad"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string asUser;
    if (c.asNobody) {
      if (geteuid() != 0) {
        std::cout << "[  SKIPPED ] " << c.what << ": needs root to run the uninstall as the user nobody\n";
        continue;
      }
      if (!have("setpriv")) {
        std::cout << "[  SKIPPED ] " << c.what << ": setpriv (util-linux) is missing\n";
        continue;
      }
      asUser = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
    }
    ScratchFolder root("uninstall");
    const MadeUpInstall install(root.path, "prefix", kInstalled, {});
    const fs::path blocked = install.prefix / c.blocked;
    if (c.asNobody) {
      // nobody may write everywhere but in the blocked file's folder
      for (const auto& entry : fs::recursive_directory_iterator(root.path)) {
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
      }
      fs::permissions(root.path, fs::perms::all, fs::perm_options::add);
      fs::permissions(blocked.parent_path(), fs::perms::others_write | fs::perms::group_write,
                      fs::perm_options::remove);
    } else {
      fs::remove(blocked);
      fs::create_directories(blocked / "inside");
    }
    const Uninstalled result = uninstall(install.record, root.path / "log", asUser);
    EXPECT_NE(result.status, 0) << result.log;
    EXPECT_NE(result.log.find("Could not remove"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find(blocked.string()), std::string::npos) << result.log;
    EXPECT_TRUE(fs::exists(blocked));
    EXPECT_TRUE(fs::exists(install.record)) << "kept for another try";
    EXPECT_FALSE(fs::exists(install.prefix / "bin/zandovir")) << "everything else goes";
    EXPECT_FALSE(fs::exists(install.prefix / "share/zandovir")) << result.log;
  }
}

// ---------------------------------------------------------------- the README's recipe

// The README's text.
std::string readme() { return readFile(sourceFolder() / "README.md"); }

// The lines of the fenced block that follows "<!-- checked: NAME -->" in the README.
std::vector<std::string> readmeBlock(const std::string& name) {
  const std::string text = readme();
  std::vector<std::string> lines;
  const std::size_t marker = text.find("<!-- checked: " + name + " -->");
  if (marker == std::string::npos) return lines;
  const std::size_t fence = text.find("```", marker);
  if (fence == std::string::npos) return lines;
  const std::size_t body = text.find('\n', fence) + 1;
  const std::size_t end = text.find("\n```", body);
  if (end == std::string::npos) return lines;
  std::istringstream in(text.substr(body, end - body));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The README's quick-start line that starts with `command`, as it stands; "" if none.
std::string readmeLineStartingWith(const std::string& command) {
  std::istringstream in(readme());
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(command, 0) == 0) return line;
  }
  return "";
}

// Copies the files git tracks (as they are in the working tree) from the source
// folder to `to`: what a fresh clone of this tree holds, with nothing built.
void copyTrackedFiles(const fs::path& to, const fs::path& scratch) {
  const fs::path list = scratch / "tracked";
  ASSERT_EQ(shell("git -C " + shellQuote(sourceFolder().string()) + " ls-files -z >" + shellQuote(list.string()) +
                  " 2>" + shellQuote((scratch / "git.err").string())),
            0)
      << readFile(scratch / "git.err");
  const std::string names = readFile(list);
  std::size_t copied = 0;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end - at);
    at = end == std::string::npos ? names.size() : end + 1;
    const fs::path from = sourceFolder() / name;
    if (!fs::exists(fs::symlink_status(from))) continue;  // deleted and not yet committed
    fs::create_directories((to / name).parent_path());
    fs::copy(from, to / name, fs::copy_options::copy_symlinks);
    if (!fs::is_symlink(from)) fs::permissions(to / name, fs::status(from).permissions());
    ++copied;
  }
  ASSERT_GT(copied, 0u) << "git tracks no files in " << sourceFolder();
}

// Runs one README line in `clone` as a user whose home is `home`, with no terminal,
// no display and no editor (the example's run then passes its viewers by), the
// system's PATH and the cmake of this build first on it.
int runAsTheUser(const std::string& line, const fs::path& clone, const fs::path& home, const fs::path& log) {
  const std::string path = fs::path(ZANDOVIR_CMAKE_COMMAND).parent_path().string() + ":/usr/bin:/bin";
  return shell("cd " + shellQuote(clone.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u VISUAL -u EDITOR -u ZANDOVIR_INSTALL_RECORD HOME=" +
               shellQuote(home.string()) + " PATH=" + shellQuote(path) + " setsid -w sh -ec " + shellQuote(line) +
               " </dev/null >" + shellQuote(log.string()) + " 2>&1");
}

// Files under `root` (all but folders), relative to it, sorted, one a line.
std::string filesUnder(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  std::string files;
  for (const std::string& name : names) files += name + "\n";
  return files;
}

// A fresh clone: the quick start's scripts/example.sh, then every line of the README's
// install recipe in turn, each checked for what it promises.
TEST(Install, TheReadmeRecipeWorksInAFreshCloneAfterTheQuickStartAndUninstalls) {
  if (builtWithAddressSanitizer()) GTEST_SKIP() << "the fresh clone is built and tried by the Release suite";
  if (!fs::exists(sourceFolder() / ".git")) GTEST_SKIP() << sourceFolder() << " is not a git checkout";
  if (!have("git")) GTEST_SKIP() << "git is not installed";
  const std::string quickStart = readmeLineStartingWith("scripts/example.sh");
  ASSERT_NE(quickStart, "") << "the README has no line starting with scripts/example.sh";
  const std::vector<std::string> recipe = readmeBlock("install");
  ASSERT_FALSE(recipe.empty()) << "the README has no block after <!-- checked: install -->";

  ScratchFolder scratch("fresh-clone");
  const fs::path clone = scratch.path / "clone";
  const fs::path home = scratch.path / "home";
  const fs::path local = home / ".local";
  const fs::path log = scratch.path / "log";
  copyTrackedFiles(clone, scratch.path);
  // Someone else's things in ~/.local that the uninstall must leave alone.
  fs::create_directories(local / "bin");
  fs::create_directories(local / "share/man/man1");
  writeFile(local / "bin/mine", "#!/bin/sh\n");
  writeFile(local / "share/man/man1/mine.1.gz", "");

  ASSERT_EQ(runAsTheUser(quickStart, clone, home, log), 0) << quickStart << "\n" << readFile(log);
  EXPECT_TRUE(fs::is_regular_file(clone / "run/example/saida.txt")) << readFile(log);

  bool installed = false;
  bool uninstalled = false;
  for (const std::string& line : recipe) {
    SCOPED_TRACE(line);
    const bool install = line.rfind("cmake --install build --prefix ~/.local", 0) == 0;
    const bool remove = line.rfind("cmake --build build --target uninstall", 0) == 0;
    const bool package = line.rfind("(cd build && cpack)", 0) == 0;
    ASSERT_TRUE(install || remove || package) << "this test does not know what the README's line should do";
    if (package && !have("dpkg-shlibdeps")) {
      std::cout << "[  SKIPPED ] " << line << ": dpkg-shlibdeps is not installed (Debian: dpkg-dev, file)\n";
      continue;
    }
    ASSERT_EQ(runAsTheUser(line, clone, home, log), 0) << readFile(log);
    if (install) {
      installed = true;
      for (const char* program : {"bin/zandovir", "bin/zandovir-study", "libexec/zandovir/notepad",
                                  "libexec/zandovir/wgnuplot"}) {
        EXPECT_EQ(access((local / program).c_str(), X_OK), 0) << program;
      }
      for (const char* file : {"share/man/man1/zandovir.1.gz", "share/man/man1/zandovir-study.1.gz",
                               "share/zandovir/examples/dados.ent", "share/doc/zandovir/README.md",
                               "share/doc/zandovir/copyright", "share/doc/zandovir/changelog.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(local / file)) << file;
      }
      // The installed program runs a copy of the installed example with nothing on PATH.
      const fs::path folder = scratch.path / "case";
      fs::copy(local / "share/zandovir/examples", folder);
      EXPECT_EQ(runAsTheUser("PATH=/usr/bin:/bin ~/.local/bin/zandovir", folder, home, log), 0) << readFile(log);
      EXPECT_EQ(readFile(folder / "s.dat").size(), 21u * 74u);
    }
    if (remove) {
      uninstalled = true;
      EXPECT_TRUE(installed) << "the recipe uninstalls before it installs";
      EXPECT_EQ(filesUnder(local), "bin/mine\nshare/man/man1/mine.1.gz\n") << readFile(log);
      for (const char* folder : {"libexec/zandovir", "share/zandovir", "share/doc/zandovir"}) {
        EXPECT_FALSE(fs::exists(local / folder)) << folder;
      }
    }
    if (package) {
      std::size_t packages = 0;
      for (const auto& entry : fs::directory_iterator(clone / "build")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zandovir_", 0) == 0 && entry.path().extension() == ".deb") ++packages;
      }
      EXPECT_EQ(packages, 1u) << readFile(log);
    }
  }
  EXPECT_TRUE(installed && uninstalled) << "the README's recipe should install and uninstall";
}

}  // namespace
}  // namespace zandovir::test
