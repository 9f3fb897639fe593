// How the launched commands find notepad and wgnuplot: the user's PATH first, then
// the adapters' folder beside the program (../libexec/zandovir from an installed
// bin/, libexec/zandovir in the build folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::test {
namespace {

namespace fs = std::filesystem;

void putCase(const Scratch& s) {
  s.put("dados.ent", "5\r\n1\r\n0\r\n100\r\n45\r\n10\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n");
  for (const char* field : {"T", "u", "e", "s"}) s.put(std::string(field) + ".gnu", sixUserRecords(std::string(field) + ".dat"));
}

// A fake viewer that logs its name, its arguments and the PATH it was given, with
// shell built-ins only (it may run with no PATH at all).
void putFake(const fs::path& path, const fs::path& log) {
  writeFile(path, "#!/bin/sh\necho \"${0##*/} $* PATH=$PATH\" >> " + shellQuote(log.string()) + "\n");
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

struct Layout {
  const char* name;
  const char* program;   // where the program is put, under the scratch root
  const char* adapters;  // where the fake adapters are put ("" for nowhere)
  bool bothAdapters;     // false: only notepad, an incomplete folder
  const char* link;      // "" or a symbolic link to the program, which is run instead
};

// clang-format off
const Layout kLayouts[] = {
  {"Installed",      "prefix/bin/zandovir", "prefix/libexec/zandovir", true,  ""},
  {"BuildFolder",    "build/zandovir",      "build/libexec/zandovir",  true,  ""},
  {"ThroughALink",   "prefix/bin/zandovir", "prefix/libexec/zandovir", true,  "elsewhere/zandovir"},
  {"Incomplete",     "prefix/bin/zandovir", "prefix/libexec/zandovir", false, ""},
  {"NoAdapters",     "prefix/bin/zandovir", "",                        true,  ""},
};
// clang-format on

class Layouts : public ::testing::TestWithParam<Layout> {};

// The program copied into the layout; the path to run it by.
std::string placeProgram(const Scratch& s, const Layout& layout, fs::path* folder) {
  const fs::path program = s.root / layout.program;
  fs::create_directories(program.parent_path());
  fs::copy_file(programBinary(), program);
  *folder = "";
  if (layout.adapters[0] != '\0') {
    *folder = s.root / layout.adapters;
    fs::create_directories(*folder);
    putFake(*folder / "notepad", s.root / "adapters.log");
    if (layout.bothAdapters) putFake(*folder / "wgnuplot", s.root / "adapters.log");
    *folder = fs::canonical(*folder);
  }
  if (layout.link[0] == '\0') return program.string();
  const fs::path link = s.root / layout.link;
  fs::create_directories(link.parent_path());
  fs::create_symlink(program, link);
  return link.string();
}

std::string runWithPath(const Scratch& s, const std::string& program, const std::string& pathSetting) {
  const fs::path status = s.root / "status";
  const std::string command = "cd " + shellQuote(s.dir.string()) + " && env " + pathSetting + " " +
                              shellQuote(program) + " </dev/null >/dev/null 2>" + shellQuote((s.root / "err").string()) +
                              "; echo $? > " + shellQuote(status.string());
  if (std::system(("sh -c " + shellQuote(command)).c_str()) != 0) return "";
  return readFile(status);
}

std::string sixLaunches(const std::string& path) {
  std::string expected;
  for (const char* command : {"notepad dados.ent", "wgnuplot T.gnu", "wgnuplot u.gnu", "wgnuplot e.gnu",
                              "wgnuplot s.gnu", "notepad saida.txt"}) {
    expected += std::string(command) + " PATH=" + path + "\n";
  }
  return expected;
}

TEST_P(Layouts, WithOnlyTheSystemsFoldersOnPathTheAdaptersBesideTheProgramRun) {
  const Layout& layout = GetParam();
  Scratch s;
  putCase(s);
  fs::path folder;
  const std::string program = placeProgram(s, layout, &folder);
  ASSERT_EQ(runWithPath(s, program, "PATH=/usr/bin:/bin"), "0\n") << readFile(s.root / "err");
  const bool found = layout.adapters[0] != '\0' && layout.bothAdapters;
  EXPECT_EQ(readFile(s.root / "adapters.log"), found ? sixLaunches("/usr/bin:/bin:" + folder.string()) : "");
  // Without the adapters the launches fail, which the run passes over.
  if (found) {
    EXPECT_EQ(readFile(s.root / "err"), "");
  }
}

TEST_P(Layouts, TheUsersOwnViewersComeFirst) {
  const Layout& layout = GetParam();
  Scratch s;  // its bin/ holds the user's own notepad and wgnuplot
  putCase(s);
  fs::path folder;
  const std::string program = placeProgram(s, layout, &folder);
  const std::string userPath = s.bin.string() + ":/usr/bin:/bin";
  ASSERT_EQ(runWithPath(s, program, "PATH=" + shellQuote(userPath)), "0\n") << readFile(s.root / "err");
  EXPECT_EQ(readFile(s.root / "adapters.log"), "");
  EXPECT_EQ(readFile(s.bin / "launches"),
            "notepad dados.ent\nwgnuplot T.gnu\nwgnuplot u.gnu\nwgnuplot e.gnu\nwgnuplot s.gnu\nnotepad saida.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(ViewerPath, WithoutPathTheSystemsDefaultComesBeforeTheAdapters) {
  Scratch s;
  putCase(s);
  fs::path folder;
  const std::string program = placeProgram(s, kLayouts[0], &folder);
  ASSERT_EQ(runWithPath(s, program, "-u PATH"), "0\n") << readFile(s.root / "err");
  char standard[512] = "";
  ASSERT_GT(confstr(_CS_PATH, standard, sizeof standard), 0u);
  EXPECT_EQ(readFile(s.root / "adapters.log"), sixLaunches(std::string(standard) + ":" + folder.string()));
}

TEST(ViewerPath, TheBuildFolderHoldsItsOwnCopyOfTheAdapters) {
  for (const char* name : {"notepad", "wgnuplot"}) {
    const fs::path copy = fs::path(ZANDOVIR_BUILD_DIR) / "libexec/zandovir" / name;
    EXPECT_EQ(access(copy.c_str(), X_OK), 0) << copy;
    EXPECT_BYTES_EQ(readFile(sourceFolder() / "tools" / name), readFile(copy));
  }
}

// The whole run from the build folder at a terminal, as a new user starts it: the
// real adapters with a real gnuplot, an editor that types an accented title.
TEST(ViewerPath, AFreshBuildRunsTheRealViewersWithNothingOnPath) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed (gnuplot-nox)";
  Scratch s;
  putCase(s);
  const fs::path typer = s.root / "typer";
  writeFile(typer, "#!/bin/sh\ncase \"$1\" in\n"
                   "  dados.ent) sed -i \"\\$s/.*/'Tensão térmica'\\r/\" \"$1\" ;;\n"
                   "  saida.txt) cat \"$1\" > " + shellQuote((s.root / "seen").string()) + " ;;\n"
                   "esac\n");
  fs::permissions(typer, fs::perms::owner_all);
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session,
                              "cd " + shellQuote(s.dir.string()) +
                                  " && exec env -u LC_ALL -u LC_CTYPE -u VISUAL -u DISPLAY -u WAYLAND_DISPLAY "
                                  "LANG=C.UTF-8 PATH=/usr/bin:/bin EDITOR=" + shellQuote(typer.string()) + " " +
                                  shellQuote(programBinary()),
                              30, 100));
  std::size_t from = 0;
  for (int plot = 0; plot < 4; ++plot) {
    const std::size_t prompt = waitForText(pty.session, "Press Enter to go on", 20, from);
    ASSERT_NE(prompt, std::string::npos) << "plot " << plot << ":\n" << pty.session.screen;
    typeText(pty.session, "\r");
    from = prompt + 1;
  }
  ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 0) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("not found"), std::string::npos) << pty.session.screen;
  const std::string title = "Tens\xe3o t\xe9rmica";
  EXPECT_NE(s.get("saida.txt").find("Caso e Dia = " + title + " ("), std::string::npos) << "code page 1252 in the report";
  EXPECT_NE(s.get("T.gnu").find("set title '" + title + " ("), std::string::npos);
  EXPECT_NE(readFile(s.root / "seen").find("Tensão térmica"), std::string::npos) << "UTF-8 in the editor";
  EXPECT_NE(pty.session.screen.find("Tensão térmica"), std::string::npos) << "the plots' title: " << pty.session.screen;
}

}  // namespace
}  // namespace zandovir::test
