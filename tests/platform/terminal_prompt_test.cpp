// The program at a terminal: the failure box where a person can answer it (one
// Enter, no exit question), the terminal's title, and the command-line words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::test {
namespace {

// dados.ent gets n as its first record (5 unless given) and the quoted label as its last, with
// each record ended by CR LF; each of the four .gnu scripts comes from sixUserRecords around its
// own .dat name.
void putCase(const Scratch& s, const std::string& n = "5") {
  s.put("dados.ent", n + "\r\n1\r\n0\r\n100\r\n45\r\n10\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n");
  for (const char* field : {"T", "u", "e", "s"}) s.put(std::string(field) + ".gnu", sixUserRecords(std::string(field) + ".dat"));
}

// The program in the case folder with the fake viewers first on PATH; `redirect`
// goes after it on the command line.
std::string programIn(const Scratch& s, const std::string& redirect = "") {
  // Every path is quoted for the shell, and exec replaces the shell with the program, so the
  // session's status and screen belong to the program.
  return "cd " + shellQuote(s.dir.string()) + " && PATH=" + shellQuote(s.bin.string()) + ":\"$PATH\" exec " +
         shellQuote(programBinary()) + " " + redirect;
}

// The report of a missing dados.ent; its wording after the code is free.
constexpr const char* kReport = "F6501: READ() - ";

// Standard error holds the report and nothing else: its caption and its one line.
void expectOnlyTheReport(const std::string& errors) {
  // The errors must begin with the caption line followed at once by the report.
  EXPECT_EQ(errors.find(std::string("run-time error\n") + kReport), 0u) << errors;
  // Exactly two newlines, one ending the caption and one the report, and a newline as the last
  // byte, so no third line follows, complete or partial.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
  EXPECT_EQ(errors.back(), '\n') << errors;
}
// These are xterm control sequences: CSI 22;0 t saves the title on the terminal's stack, OSC 0
// sets it to ZANDOVIR, and CSI 23;0 t restores the saved title.
constexpr const char* kTitlePush = "\033[22;0t";
constexpr const char* kTitleSet = "\033]0;ZANDOVIR\007";
constexpr const char* kTitlePop = "\033[23;0t";

TEST(Terminal, TheBoxTakesOneEnterBackToTheShell) {
  Scratch s;  // no dados.ent: the first read meets the end of the file
  putCase(s);
  // Only dados.ent is taken away; the four .gnu scripts stay.
  std::filesystem::remove(s.dir / "dados.ent");
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s)));
  const std::size_t ok = waitForText(pty.session, "[OK] (press Enter)");
  ASSERT_NE(ok, std::string::npos) << pty.session.screen;
  const std::size_t report = pty.session.screen.find(kReport);
  // The screen order must be the caption, then the report, then the OK prompt.
  EXPECT_LT(pty.session.screen.find("run-time error"), report) << pty.session.screen;
  EXPECT_LT(report, ok) << pty.session.screen;
  typeText(pty.session, "\r");
  EXPECT_TRUE(waitForEnd(pty.session)) << "one Enter ends the program: " << pty.session.screen;
  // Status 1 marks the failure; neither an exit question nor a termination notice may appear.
  EXPECT_EQ(pty.session.status, 1) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("Exit Window?"), std::string::npos) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("Program Terminated"), std::string::npos) << pty.session.screen;
}

// A run for scripts on a terminal nobody answers: the report goes to standard error
// and the program ends at once, no box to acknowledge, no prompt, no title.
TEST(Terminal, ABatchRunFailsWithoutWaitingOnTheTerminal) {
  Scratch s;
  putCase(s);
  std::filesystem::remove(s.dir / "dados.ent");
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "--batch")));
  ASSERT_TRUE(waitForEnd(pty.session)) << "nothing may wait for an answer: " << pty.session.screen;
  EXPECT_EQ(pty.session.status, 1);
  // The terminal's output translation turns each \n into \r\n, so the caption ends in \r\n here
  // but in \n in the redirected runs.
  EXPECT_NE(pty.session.screen.find(std::string("run-time error\r\n") + kReport), std::string::npos)
      << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("[OK]"), std::string::npos) << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("Exit Window?"), std::string::npos) << pty.session.screen;
  // There is no escape byte on screen at all: in batch mode the title is neither pushed nor set.
  EXPECT_EQ(pty.session.screen.find("\033"), std::string::npos) << "no title escape: " << pty.session.screen;
  EXPECT_EQ(pty.session.screen.find("Running"), std::string::npos) << pty.session.screen;
}

// Whatever the line typed at the box, it is the one answer: the program ends on it.
TEST(Terminal, AnyLineAtTheBoxEndsAsWell) {
  Scratch s;
  // Nothing is put in the folder, so the run reaches the box as in the first test.
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s)));
  ASSERT_NE(waitForText(pty.session, "[OK]"), std::string::npos) << pty.session.screen;
  // A line other than a bare Enter counts as the same single answer.
  typeText(pty.session, "y\r");
  EXPECT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 1);
  EXPECT_EQ(pty.session.screen.find("Exit Window?"), std::string::npos) << pty.session.screen;
}

TEST(Terminal, WithStandardErrorInAFileTheBoxStillShowsOnTheTerminal) {
  Scratch s;
  const std::string errors = (s.root / "err.txt").string();
  ScopedPty pty;
  // Only standard error goes to the file; standard output and the box stay on the terminal.
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "2>" + shellQuote(errors))));
  const std::size_t ok = waitForText(pty.session, "[OK]");
  ASSERT_NE(ok, std::string::npos) << "the screen must not stay blank: " << pty.session.screen;
  EXPECT_LT(pty.session.screen.find(kReport), ok) << "the person sees what the OK is for: " << pty.session.screen;
  typeText(pty.session, "\r");
  EXPECT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  EXPECT_EQ(pty.session.status, 1);
  // The file gets the caption and the report alone, without the box's prompt.
  expectOnlyTheReport(readFile(errors));
}

TEST(Terminal, WithoutATerminalOnStandardInputNothingWaits) {
  Scratch s;
  // With no terminal the program ends at once with status 1, and standard error holds only the
  // caption and the report.
  const RunResult r = s.run(programBinary());  // standard input is /dev/null
  EXPECT_EQ(r.status, 1);
  expectOnlyTheReport(r.errors);
}

TEST(Terminal, TheTitleIsSetOnceAndTheOldOneComesBackAtTheEnd) {
  // Both endings are checked: a normal run with a full case folder, and a failing run on an empty
  // folder, which needs the Enter.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "after a failure" : "after a normal run");
    Scratch s;
    if (!fails) putCase(s);
    ScopedPty pty;
    ASSERT_TRUE(startOnTerminal(pty.session, programIn(s)));
    if (fails) {
      ASSERT_NE(waitForText(pty.session, "[OK]"), std::string::npos) << pty.session.screen;
      typeText(pty.session, "\r");
    }
    ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
    EXPECT_EQ(pty.session.status, fails ? 1 : 0) << pty.session.screen;
    const std::string& shown = pty.session.screen;
    const std::size_t push = shown.find(kTitlePush);
    const std::size_t set = shown.find(kTitleSet);
    const std::size_t pop = shown.find(kTitlePop);
    ASSERT_NE(push, std::string::npos) << shown;
    EXPECT_LT(push, set) << shown;
    EXPECT_LT(set, pop) << shown;
    // Searching again from one byte past each find shows that push and pop each appear once.
    EXPECT_EQ(shown.find(kTitlePush, push + 1), std::string::npos) << "pushed once";
    EXPECT_EQ(shown.find(kTitlePop, pop + 1), std::string::npos) << "popped once";
    // The last visible text is the box's OK on failure or the Finished status otherwise, and the
    // pop must come after it.
    const std::size_t last = fails ? shown.find("[OK]") : shown.find("Finished");
    EXPECT_LT(last, pop) << "the title comes back at the very end: " << shown;
  }
}

TEST(Terminal, CtrlCWhileTheEditorRunsGivesTheTitleBackToo) {
  Scratch s;
  putCase(s);
  // An editor that waits for a line the test never types.
  writeFile(s.bin / "notepad", "#!/bin/sh\necho EDITING\nread line\n");
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s)));
  // The fake notepad written above prints EDITING and waits on read, so the program is still
  // inside that launch when Ctrl-C arrives.
  ASSERT_NE(waitForText(pty.session, "EDITING"), std::string::npos) << pty.session.screen;
  typeText(pty.session, "\003");  // Ctrl-C: SIGINT to the foreground group
  ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
  // 130 is 128 plus 2, SIGINT's number.
  EXPECT_EQ(pty.session.status, 128 + 2) << "ended by SIGINT: " << pty.session.screen;
  const std::size_t set = pty.session.screen.find(kTitleSet);
  ASSERT_NE(set, std::string::npos) << pty.session.screen;
  // The pop is searched for only after the set, so a restore that came before the title was set
  // would not pass.
  EXPECT_NE(pty.session.screen.find(kTitlePop, set), std::string::npos) << pty.session.screen;
}

// The folder is empty when a new iterator already equals the end iterator.
bool folderIsEmpty(const std::filesystem::path& folder) {
  return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

// One command line to answer or refuse: its words, the exit status, and the text expected on each
// stream.
struct ArgumentCase {
  const char* name;
  const char* words;     // as typed after the program's name
  int status;
  const char* output;    // found on standard output ("" for none at all)
  const char* errors;    // found on standard error ("" for none at all)
};

// clang-format off
const ArgumentCase kArgumentCases[] = {
  {"Help",            "--help",            0, "Usage: zandovir [--batch] [--strict] [-C DIR] [--plots png|svg|pdf]\n", ""},
  {"ShortHelp",       "-h",                0, "Usage: zandovir [--batch] [--strict] [-C DIR] [--plots png|svg|pdf]\n", ""},
  {"Version",         "--version",         0, "zandovir " ZANDOVIR_VERSION "\n",       ""},
  {"HelpWins",        "--version --help",  0, "Usage: zandovir",                        ""},
  {"Unknown",         "dados.ent",         2, "", "zandovir: unknown argument 'dados.ent' (zandovir --help lists the options)"},
  {"FolderMissing",   "-C",                2, "", "zandovir: -C needs a folder to work in"},
  {"FolderEmpty",     "--directory=",      2, "", "zandovir: --directory needs a folder to work in"},
  {"FolderNotThere",  "-C no-such-folder", 2, "", "zandovir: cannot work in 'no-such-folder': file or folder not found"},
  {"FolderIsADevice", "-C /dev/null",      2, "", "zandovir: cannot work in '/dev/null': it is not a folder"},
  {"FolderIsAFile",   "-C ../bin/notepad", 2, "", "zandovir: cannot work in '../bin/notepad': it is not a folder"},
  {"PlotsMissing",    "--batch --plots",   2, "", "zandovir: --plots needs a format: png, svg or pdf"},
  {"PlotsUnknown",    "--plots gif",       2, "", "zandovir: --plots takes png, svg or pdf, not 'gif'"},
  {"PlotsJoined",     "--plots=jpeg",      2, "", "zandovir: --plots takes png, svg or pdf, not 'jpeg'"},
  {"UnknownOption",   "--verbose",         2, "", "zandovir: unknown argument '--verbose'"},
  {"HelpAndUnknown",  "--help extra",      2, "", "zandovir: unknown argument 'extra'"},
  {"Empty",           "''",                2, "", "zandovir: unknown argument ''"},
  {"DoubleDash",      "--",                2, "", "zandovir: unknown argument '--'"},
};
// clang-format on

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

// Each case runs in its own Scratch, so the emptiness check below sees only what this run created.
TEST_P(Arguments, AnswerOrRefuseWithoutTouchingAFile) {
  const ArgumentCase& c = GetParam();
  Scratch s;
  const RunResult r = s.run(programBinary(), c.words);
  EXPECT_EQ(r.status, c.status) << r.errors;
  // An empty expectation means the stream must be empty, not merely that some text is absent.
  if (c.output[0] == '\0') {
    EXPECT_EQ(r.output, "");
  } else {
    // Output need only contain the expected text, so "HelpWins" matches on the start of the usage
    // line alone.
    EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
  }
  if (c.errors[0] == '\0') {
    EXPECT_EQ(r.errors, "");
  } else {
    // Errors must begin with the expected text and be a single line whose only newline is the last
    // byte.
    EXPECT_EQ(r.errors.find(c.errors), 0u) << r.errors;
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
  }
  // Even a refused -C or --plots leaves the case folder empty.
  EXPECT_TRUE(folderIsEmpty(s.dir)) << "no file is created, not even dados.ent";
  // launches is empty when no fake viewer ran.
  EXPECT_EQ(r.launches, "") << "no viewer runs";
}

// Test names come from each case's name field, so those names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Words, Arguments, ::testing::ValuesIn(kArgumentCases),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

TEST(Arguments, HelpAtATerminalLeavesTheTitleAlone) {
  Scratch s;
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, programIn(s, "--help")));
  ASSERT_TRUE(waitForEnd(pty.session));
  EXPECT_EQ(pty.session.status, 0);
  EXPECT_NE(pty.session.screen.find("Usage: zandovir"), std::string::npos) << pty.session.screen;
  // There is no escape byte at all: --help neither pushes nor sets the title.
  EXPECT_EQ(pty.session.screen.find("\033"), std::string::npos) << "no escape sequence at all";
  EXPECT_TRUE(folderIsEmpty(s.dir));
}

}  // namespace
}  // namespace zandovir::test
