// The two viewer adapters of tools/, run as the program runs them: "notepad FILE"
// and "wgnuplot SCRIPT" in the case folder, on a pseudo-terminal of their own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::test {
namespace {

namespace fs = std::filesystem;

// Path of the named adapter under the source tree's tools folder; the tests run the adapter from
// there, by its full path.
std::string adapter(const char* name) { return (sourceFolder() / "tools" / name).string(); }

// A shell script at `path`, made executable.
void putScript(const fs::path& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  // Owner read, write and execute, with read for group and others (0744); the scripts are then run
  // directly through their shebang line.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The environment of the adapter: a UTF-8 locale unless `locale` says otherwise,
// no display, and no editor of the user's unless the case sets one.
std::string environmentFor(const std::string& locale, const std::string& more) {
  // LC_ALL and LC_CTYPE are unset because either would override LANG, so LANG alone picks the
  // locale. VISUAL and EDITOR are unset so that only `more` can name an editor. DISPLAY and
  // WAYLAND_DISPLAY are unset so the adapter sees no display. `more` comes after LANG and may be
  // empty; the caller appends the command that env runs.
  return "env -u LC_ALL -u LC_CTYPE -u VISUAL -u EDITOR -u DISPLAY -u WAYLAND_DISPLAY LANG=" + locale + " " + more;
}

std::string inFolder(const Scratch& s, const std::string& command) {
  // The && keeps the command from running anywhere else if the cd fails. The adapters are then
  // given bare names relative to the case folder, as a run gives them.
  return "cd " + shellQuote(s.dir.string()) + " && " + command;
}

// ---------------------------------------------------------------- notepad

constexpr const char* kDataHead = "21\r\n1.0\r\n100.0\r\n20.0\r\n50.0\r\n1.0E4\r\n1.2E-5\r\n2.0E11\r\n1.0E-4\r\n";

// An editor that puts `title` (UTF-8) on the last line, as a person would type it.
std::string titleTyper(const std::string& title) {
  return "sed -i \"\\$s/.*/" + title + "\\r/\" \"$1\"\n";
}

// The outcome of one notepad run. A status of -1 means the run never started or its end was never
// seen.
struct EditRun {
  int status = -1;
  std::string screen;
};

// Starts notepad on a fresh pseudo-terminal in the case folder and waits for it to end. When
// `answer` is not empty, it is typed only after the report's "type q and Enter" prompt shows.
// `file` is passed by its bare name.
EditRun editOnTerminal(const Scratch& s, const std::string& environment, const std::string& answer = "",
                       const std::string& file = "dados.ent") {
  ScopedPty pty;
  EditRun run;
  // If the start fails, the run comes back with status -1 and an empty screen, so the caller's
  // status check fails.
  if (!startOnTerminal(pty.session, inFolder(s, environment + " " + shellQuote(adapter("notepad")) + " " + file))) {
    return run;
  }
  if (!answer.empty()) {
    // The prompt never appeared, so typing the answer would go nowhere; return with status -1 so
    // the test fails.
    if (waitForText(pty.session, "type q and Enter") == std::string::npos) return run;
    typeText(pty.session, answer);
  }
  // The screen is kept even when the end is not seen, so failure messages can show what the
  // terminal held.
  if (waitForEnd(pty.session)) run.status = pty.session.status;
  run.screen = pty.session.screen;
  return run;
}

// The editor sees UTF-8 and types an accented title in UTF-8. The file must come back with its
// nine head lines unchanged and the title in single code page 1252 bytes.
TEST(Notepad, AnAccentedTitleTypedInUtf8IsSavedInCodePage1252) {
  Scratch s;
  s.put("dados.ent", std::string(kDataHead) + "'Barra'\r\n");
  putScript(s.root / "typer", titleTyper("'Tensão térmica'"));
  const EditRun run = editOnTerminal(s, environmentFor("C.UTF-8", "EDITOR=" + shellQuote((s.root / "typer").string())));
  EXPECT_EQ(run.status, 0) << run.screen;
  // The head's CRLF line ends and numbers must come back byte for byte; only the title line
  // differs from the input.
  EXPECT_BYTES_EQ(std::string(kDataHead) + "'Tens\xe3o t\xe9rmica'\r\n", s.get("dados.ent"));
}

TEST(Notepad, TheEditorSeesTheFileInTheLocalesEncoding) {
  Scratch s;
  // The hex escape is split from "ES" by string literal concatenation; otherwise the E, being a
  // hex digit, would be read as part of the escape. The report holds single non-ASCII bytes in
  // code page 1252.
  const std::string report = "Barra (12/12/2026)\r\nanal\xedtico num\xe9rico DEFORMA\xc7\xd5" "ES\r\n";
  s.put("saida.txt", report);
  // The script copies what the editor was given to a file under s.root, apart from the case
  // folder's files, so the test can read exactly what the editor saw.
  putScript(s.root / "looker", "cat \"$1\" > " + shellQuote((s.root / "seen").string()) + "\n");
  const EditRun run =
      editOnTerminal(s, environmentFor("C.UTF-8", "VISUAL=" + shellQuote((s.root / "looker").string())), "", "saida.txt");
  ASSERT_EQ(run.status, 0) << run.screen;
  // Each accented byte is now a two-byte UTF-8 sequence, while the CRLF line ends pass through the
  // conversion unchanged.
  EXPECT_BYTES_EQ("Barra (12/12/2026)\r\nanal\xc3\xadtico num\xc3\xa9rico DEFORMA\xc3\x87\xc3\x95" "ES\r\n",
                  readFile(s.root / "seen"));
}

TEST(Notepad, AFileOnlyLookedAtIsNotWrittenAgain) {
  Scratch s;
  const std::string report = "anal\xedtico\r\n";
  s.put("saida.txt", report);
  struct stat before {};
  // The modification time before the run, compared to the nanosecond afterwards.
  ASSERT_EQ(stat((s.dir / "saida.txt").c_str(), &before), 0);
  // touch changes only the time of what the editor got, not its bytes, so the adapter must find
  // the content unchanged and skip writing back.
  putScript(s.root / "looker", "touch \"$1\"\n");  // an editor that saves without a change
  // With the file read-only, any attempt to write it back fails, and the adapter's "notepad:"
  // message would show on the screen.
  chmod((s.dir / "saida.txt").c_str(), 0444);      // a write would fail loudly
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, inFolder(s, environmentFor("C.UTF-8", "EDITOR=" +
      shellQuote((s.root / "looker").string())) + " " + shellQuote(adapter("notepad")) + " saida.txt")));
  ASSERT_TRUE(waitForEnd(pty.session));
  EXPECT_EQ(pty.session.status, 0);
  // No "notepad:" message means the adapter never tried to write to the read-only file.
  EXPECT_EQ(pty.session.screen.find("notepad:"), std::string::npos) << pty.session.screen;
  // Write permission is given back before the file's bytes and time are checked.
  chmod((s.dir / "saida.txt").c_str(), 0644);
  EXPECT_BYTES_EQ(report, s.get("saida.txt"));
  struct stat after {};
  ASSERT_EQ(stat((s.dir / "saida.txt").c_str(), &after), 0);
  // An equal time, down to the nanosecond, shows that nothing rewrote the file, not even with
  // identical bytes.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(Notepad, ACharacterCodePage1252CannotHoldIsReportedAndNothingIsSaved) {
  Scratch s;
  const std::string original = std::string(kDataHead) + "'Barra'\r\n";
  s.put("dados.ent", original);
  putScript(s.root / "typer", titleTyper("'Tensão σ'"));
  const EditRun run =
      editOnTerminal(s, environmentFor("C.UTF-8", "EDITOR=" + shellQuote((s.root / "typer").string())), "q\r");
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_NE(run.screen.find("line 10 of dados.ent holds a character that Windows code page 1252 cannot hold"),
            std::string::npos) << run.screen;
  EXPECT_BYTES_EQ(original, s.get("dados.ent"));
}

// After the report, Enter without q reopens the editor. The second edit's title can be held in
// code page 1252, so this time it is saved.
TEST(Notepad, AfterTheReportTheUserMayEditAgainAndSave) {
  Scratch s;
  s.put("dados.ent", std::string(kDataHead) + "'Barra'\r\n");
  // The first edit types a sigma; the second one puts a title code page 1252 holds.
  const std::string count = shellQuote((s.root / "edits").string());
  // Each run of the editor appends one "x" to the edits file. The line count then tells the first
  // run, which types the sigma, from every later run, which types an accented title that code page
  // 1252 holds.
  putScript(s.root / "typer", "echo x >> " + count + "\nif [ $(wc -l < " + count + ") = 1 ]; then\n" +
                                  titleTyper("'σ'") + "else\n" + titleTyper("'Tração'") + "fi\n");
  const EditRun run =
      editOnTerminal(s, environmentFor("C.UTF-8", "EDITOR=" + shellQuote((s.root / "typer").string())), "\r");
  EXPECT_EQ(run.status, 0) << run.screen;
  // Exactly two lines show that the editor opened once for the failed edit and once more after
  // Enter.
  EXPECT_EQ(readFile(s.root / "edits"), "x\nx\n") << "the editor opened twice";
  EXPECT_BYTES_EQ(std::string(kDataHead) + "'Tra\xe7\xe3o'\r\n", s.get("dados.ent"));
}

// In the C locale there is no conversion. The editor is handed dados.ent itself, and a code page
// 1252 byte it types is kept as written.
TEST(Notepad, OutsideAUtf8LocaleTheEditorGetsTheFileItself) {
  Scratch s;
  s.put("dados.ent", std::string(kDataHead) + "'Barra'\r\n");
  // The editor records its argument, so the test can check that it got the file's own name and not
  // a copy's.
  putScript(s.root / "typer", "echo \"$1\" > " + shellQuote((s.root / "name").string()) + "\n" +
                                  titleTyper("'Tens\xe3o'"));
  const EditRun run = editOnTerminal(s, environmentFor("C", "EDITOR=" + shellQuote((s.root / "typer").string())));
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(readFile(s.root / "name"), "dados.ent\n");
  EXPECT_BYTES_EQ(std::string(kDataHead) + "'Tens\xe3o'\r\n", s.get("dados.ent"));
}

TEST(Notepad, AMissingFileIsCreatedOnlyWhenTheUserSaves) {
  // The same case is run twice: once with an editor that quits without writing, once with one that
  // writes the file.
  for (const bool saves : {false, true}) {
    Scratch s;
    // The saving editor writes a title whose accented letters are UTF-8 in this source. The
    // adapter must store them as code page 1252 bytes in a file that did not exist before.
    putScript(s.root / "typer", saves ? "printf \"'Ação'\\r\\n\" > \"$1\"\n" : "exit 0\n");
    const EditRun run = editOnTerminal(s, environmentFor("C.UTF-8", "EDITOR=" + shellQuote((s.root / "typer").string())));
    EXPECT_EQ(run.status, 0) << run.screen;
    // If the editor quit without writing, the file must still be missing afterwards.
    EXPECT_EQ(s.has("dados.ent"), saves);
    if (saves) EXPECT_BYTES_EQ("'A\xe7\xe3o'\r\n", s.get("dados.ent"));
  }
}

// With no terminal at all, notepad must return at once with status 0. The editor must not run,
// nothing may go to stderr, and the file must stay as it was.
TEST(Notepad, WithoutATerminalItReturnsAtOnce) {
  Scratch s;
  s.put("dados.ent", "x\r\n");
  putScript(s.root / "typer", "echo ran > " + shellQuote((s.root / "ran").string()) + "\n");
  // setsid: no controlling terminal at all.
  const std::string command = inFolder(s, environmentFor("C.UTF-8", "EDITOR=" + shellQuote((s.root / "typer").string())) +
                                              " setsid -w " + shellQuote(adapter("notepad")) +
                                              " dados.ent </dev/null >/dev/null 2>" + shellQuote((s.root / "err").string()));
  // setsid -w runs the adapter in a new session with no controlling terminal and waits for it, so
  // std::system returns the adapter's own exit status through sh.
  EXPECT_EQ(std::system(("sh -c " + shellQuote(command)).c_str()), 0);
  EXPECT_FALSE(fs::exists(s.root / "ran"));
  EXPECT_EQ(readFile(s.root / "err"), "");
  EXPECT_EQ(s.get("dados.ent"), "x\r\n");
}

// Which editor runs, with only the programs the adapter needs on PATH.
struct EditorChoice {
  // Becomes the suffix of the test's name.
  const char* name;
  // An empty string sets VISUAL to an empty value, which is not the same case as leaving it unset.
  const char* visual;   // nullptr: unset
  // nullptr leaves EDITOR unset, as with visual.
  const char* editor;
  bool nano;            // a nano on PATH
  bool vi;
  // The expected log line starts with this name and its options, then a blank.
  const char* chosen;   // the editor that ran; "" for none
};

// clang-format off
const EditorChoice kChoices[] = {
  {"VisualFirst",      "myvisual", "myeditor", true,  true,  "myvisual"},
  {"EmptyVisual",      "",         "myeditor", true,  true,  "myeditor"},
  {"EditorNext",       nullptr,    "myeditor", true,  true,  "myeditor"},
  {"EditorWithOption", nullptr,    "myeditor --wait", true, true, "myeditor --wait"},
  {"ThenNano",         nullptr,    nullptr,    true,  true,  "nano"},
  {"ThenVi",           nullptr,    nullptr,    false, true,  "vi"},
  {"NoneAtAll",        nullptr,    nullptr,    false, false, ""},
};
// clang-format on

class EditorChoices : public ::testing::TestWithParam<EditorChoice> {};

// PATH holds only the listed tools and the fake editors, so the case decides exactly which editors
// can be found. The check at the end makes sure no editor menu appeared.
TEST_P(EditorChoices, FollowVisualEditorNanoViAndNeverAMenu) {
  const EditorChoice& c = GetParam();
  Scratch s;
  s.put("dados.ent", "x\r\n");
  const fs::path tools = s.root / "tools";
  fs::create_directories(tools);
  // These are the programs the adapter itself needs. sensible-editor, select-editor and editor are
  // linked too, when the system has them, so that a menu could appear if the adapter went through
  // them.
  for (const char* tool : {"sh", "locale", "iconv", "mktemp", "cp", "cmp", "cat", "basename", "rm", "sed", "head",
                           "wc", "tr", "env", "sensible-editor", "select-editor", "editor"}) {
    const std::string found = "/usr/bin/" + std::string(tool);
    // /usr/bin is tried first, then /bin; a tool found in neither is left out without comment.
    if (fs::exists(found)) fs::create_symlink(found, tools / tool);
    else if (fs::exists("/bin/" + std::string(tool))) fs::create_symlink("/bin/" + std::string(tool), tools / tool);
  }
  const std::string log = shellQuote((s.root / "chosen").string());
  // Each fake editor writes its own base name and its arguments to the log. nano and vi are left
  // out when the case says they are not on PATH.
  for (const char* fake : {"myvisual", "myeditor", "nano", "vi"}) {
    if ((std::string(fake) == "nano" && !c.nano) || (std::string(fake) == "vi" && !c.vi)) continue;
    putScript(tools / fake, "echo \"$(basename \"$0\") $*\" > " + log + "\n");
  }
  // PATH is replaced, not extended, so nothing else on the system can be found.
  std::string settings = "PATH=" + shellQuote(tools.string());
  // shellQuote of an empty string still gives VISUAL= with an empty value.
  if (c.visual != nullptr) settings += " VISUAL=" + shellQuote(c.visual);
  if (c.editor != nullptr) settings += " EDITOR=" + shellQuote(c.editor);
  const EditRun run = editOnTerminal(s, environmentFor("C.UTF-8", settings));
  EXPECT_EQ(run.status, 0) << run.screen;
  const std::string chosen = readFile(s.root / "chosen");
  // No editor case: nothing may be logged, and the adapter must say it found no editor.
  if (c.chosen[0] == '\0') {
    EXPECT_EQ(chosen, "");
    EXPECT_NE(run.screen.find("notepad: no editor found"), std::string::npos) << run.screen;
  } else {
    // Checked first on its own so that a wrong editor shows clearly in the failure. With "myeditor
    // --wait" the log line is "myeditor --wait dados.ent", because the option reaches the program
    // as an argument.
    EXPECT_EQ(chosen.substr(0, std::string(c.chosen).size() + 1), std::string(c.chosen) + " ") << chosen;
    // The editor gets the file by its bare name, dados.ent, with nothing else on the line.
    EXPECT_EQ(chosen, std::string(c.chosen) + " dados.ent\n") << "the copy by its bare name";
  }
  EXPECT_EQ(run.screen.find("Select an editor"), std::string::npos) << run.screen;
  // The fake editors never change what they are given, so the file must come back untouched.
  EXPECT_EQ(s.get("dados.ent"), "x\r\n");
}

// Each case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(Editors, EditorChoices, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<EditorChoice>& info) { return info.param.name; });

// ---------------------------------------------------------------- wgnuplot

bool haveGnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

// True when this gnuplot has a window terminal, so that a display would be used.
bool gnuplotHasWindows() {
  // grep -w matches qt, wxt or x11 only as whole words in the terminal list that gnuplot prints.
  return std::system("gnuplot -e 'print GPVAL_TERMINALS' 2>&1 | grep -qwE 'qt|wxt|x11'") == 0;
}

// The title record's text: the label in its 112-character field, each apostrophe
// doubled, as the run writes it.
std::string titleRecordText(const std::string& title) {
  // resize pads a short title with blanks up to 112 characters and cuts a longer one.
  std::string label = title;
  label.resize(112, ' ');
  std::string text;
  // Apostrophes are doubled after the padding, so the text outgrows 112 by one per apostrophe. For
  // example "Caso d'agua T_0" is 15 characters plus 97 blanks, and 113 once its apostrophe is
  // doubled.
  for (const char c : label) text += c == '\'' ? std::string("''") : std::string(1, c);
  return text;
}

// A plot script as a run leaves it: six user lines, the title record and replot.
std::string runScript(const std::string& table, const std::string& title, const std::string& sixth = "") {
  const std::string label = titleRecordText(title);
  return "set xlabel 'x'\r\nset ylabel 'valor'\r\nset key top left\r\nset grid\r\nset style data lines\r\n" +
         (sixth.empty() ? "plot '" + table + "' using 1:2 with lines title 'analitico', '" + table +
                              "' using 1:3 with points title 'numerico'"
                        : sixth) +
         "\r\nset title '" + label + "\r\nreplot\r\n";
}

// Three rows of x, an analytic and a numeric column; the plot line reads columns 1:2 and 1:3. The
// lines end in CRLF.
constexpr const char* kTable =
    "   0.000000000000000E+00   1.000000000000000E+02   1.000000000000000E+02\r\n"
    "   5.000000000000000E-01   1.600000000000000E+02   1.600000000000000E+02\r\n"
    "   1.000000000000000E+00   2.000000000000000E+01   2.000000000000000E+01\r\n";

// `prompts` counts the Enter prompts that were answered.
struct PlotRun {
  int status = -1;
  std::string screen;
  int prompts = 0;
};

// Runs the adapter on `script` at a rows x columns terminal, pressing Enter at each
// prompt it shows.
PlotRun plotOnTerminal(const Scratch& s, const std::string& script, const std::string& more, int rows, int columns) {
  ScopedPty pty;
  PlotRun run;
  if (!startOnTerminal(pty.session, inFolder(s, environmentFor("C.UTF-8", more) + " " + shellQuote(adapter("wgnuplot")) +
                                                     " " + script),
                       rows, columns)) {
    return run;
  }
  // `from` moves past each prompt once it is answered, so the same text on the screen is never
  // counted twice.
  std::size_t from = 0;
  for (;;) {
    // "Press Enter to go on" under a plot, "...; press Enter to go on" after an error.
    const std::size_t at = waitForText(pty.session, "ress Enter to go on", 20, from);
    // No further prompt within the wait means the adapter is ending or stuck; waitForEnd then
    // decides which.
    if (at == std::string::npos) break;
    ++run.prompts;
    typeText(pty.session, "\r");
    from = at + 1;
  }
  if (waitForEnd(pty.session)) run.status = pty.session.status;
  run.screen = pty.session.screen;
  return run;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search restarts one byte after each match, so overlapping matches are counted: "aaa" holds
  // "aa" twice.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The widest line of the screen, escape sequences and line ends not counted.
std::size_t widestLine(const std::string& screen) {
  std::size_t widest = 0;
  std::size_t start = 0;
  // Each line is measured in bytes, after every carriage return in it is dropped.
  while (start < screen.size()) {
    std::size_t end = screen.find('\n', start);
    // A last line with no newline is measured to the end of the screen.
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    widest = std::max(widest, line.size());
    start = end + 1;
  }
  return widest;
}

// The script has both a plot and a replot, yet exactly one prompt, one title and one "analitico"
// legend show, so the plot is drawn once. The widest line falls between columns-5 and columns, so
// the plot fills the terminal's width without going past it.
TEST(Wgnuplot, DrawsEachScriptOnceWithItsTitleAtTheTerminalsSize) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  for (const int columns : {100, 60}) {
    SCOPED_TRACE(columns);
    Scratch s;
    s.put("T.dat", kTable);
    s.put("T.gnu", runScript("T.dat", "Barra aquecida (12/12/2026)"));
    const PlotRun run = plotOnTerminal(s, "T.gnu", "", 30, columns);
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_EQ(run.prompts, 1) << run.screen;
    EXPECT_EQ(countOf(run.screen, "Barra aquecida (12/12/2026)"), 1u) << run.screen;
    EXPECT_EQ(countOf(run.screen, "analitico"), 1u) << "one drawing: " << run.screen;
    EXPECT_LE(widestLine(run.screen), static_cast<std::size_t>(columns)) << run.screen;
    EXPECT_GE(widestLine(run.screen), static_cast<std::size_t>(columns - 5)) << run.screen;
    EXPECT_EQ(run.screen.find("WARNING"), std::string::npos) << run.screen;
  }
}

TEST(Wgnuplot, WithADisplayButNoWindowTerminalItStillDrawsInTheTerminal) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  // Only a gnuplot with no window terminal can show that a set DISPLAY does not take the plot away
  // from the terminal.
  if (gnuplotHasWindows()) GTEST_SKIP() << "this gnuplot has a window terminal; the case needs gnuplot-nox";
  Scratch s;
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript("T.dat", "Caso"));
  // The display named here is only a value of DISPLAY; since this gnuplot has no window terminal,
  // the drawing must still reach the terminal.
  const PlotRun run = plotOnTerminal(s, "T.gnu", "DISPLAY=:99", 24, 80);
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.prompts, 1) << run.screen;
  EXPECT_EQ(countOf(run.screen, "Caso"), 1u) << run.screen;
  EXPECT_EQ(countOf(run.screen, "numerico"), 1u) << run.screen;
  EXPECT_EQ(run.screen.find("undefined variable"), std::string::npos) << run.screen;
}

TEST(Wgnuplot, AnErrorInTheUsersLinesIsShownAndTheRunGoesOn) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  std::string script = runScript("T.dat", "Caso");
  script.replace(script.find("set key top left"), 16, "set key nowhere");
  s.put("T.gnu", script);
  const PlotRun run = plotOnTerminal(s, "T.gnu", "", 24, 80);
  EXPECT_EQ(run.status, 0) << run.screen;
  // The prompt keeps gnuplot's error on screen until Enter, so the user can read it.
  EXPECT_EQ(run.prompts, 1) << "the error stays on screen until Enter: " << run.screen;
  EXPECT_NE(run.screen.find("T.gnu\" line 3"), std::string::npos) << "the user's own line number: " << run.screen;
  EXPECT_NE(run.screen.find("gnuplot stopped at the error above in T.gnu"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("\"T.gnu\" line 3: "), std::string::npos) << "the user's own file: " << run.screen;
  // No file name beginning "wgnuplot." appears anywhere, so the temporary copy is never shown to
  // the user.
  EXPECT_EQ(run.screen.find("wgnuplot."), std::string::npos) << "no temporary copy named: " << run.screen;
}

TEST(Wgnuplot, AWarningNamesTheScriptAsTheUserGaveIt) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  // The script sits in a subfolder and is named to the adapter by that relative path, which the
  // warning must repeat as given.
  fs::create_directories(s.dir / "plots");
  // A missing table is a warning on line 6, then an error: nothing to plot.
  s.put("plots/T.gnu", runScript("no.dat", "Caso"));
  const PlotRun run = plotOnTerminal(s, "plots/T.gnu", "", 24, 80);
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_NE(run.screen.find("\"plots/T.gnu\" line 6: warning: "), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("wgnuplot."), std::string::npos) << "no temporary copy named: " << run.screen;
}

// The column where `text` starts on the screen line that holds it.
std::size_t columnOf(const std::string& screen, const std::string& text) {
  // The first place the text shows is used.
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return std::string::npos;
  const std::size_t line = screen.rfind('\n', at);
  // Column = offset from the start of the line. For a screen "ab\n\r  Caso", at is 6 and the
  // newline is at 2, giving 3; the leading carriage return then brings it to 2.
  std::size_t column = at - (line == std::string::npos ? 0 : line + 1);
  // One carriage return at the start of a line is not a visible column.
  if (line != std::string::npos && screen[line + 1] == '\r') --column;
  return column;
}

TEST(Wgnuplot, TheTitleIsCentredWithoutTheBlanksOfItsField) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript("T.dat", "Caso d'agua T_0"));
  const PlotRun run = plotOnTerminal(s, "T.gnu", "", 30, 100);
  EXPECT_EQ(run.status, 0) << run.screen;
  const std::size_t column = columnOf(run.screen, "Caso d'agua T_0");
  ASSERT_NE(column, std::string::npos) << run.screen;
  // Centred over the plot, which the y axis's labels push a few columns right.
  const std::size_t middle = (100 - 15) / 2;
  EXPECT_GE(column + 3, middle) << run.screen;
  EXPECT_LE(column, middle + 8) << run.screen;
}

TEST(Wgnuplot, ANarrowOrLowTerminalStillGetsAPlotOf40By12) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript("T.dat", "Caso"));
  // The terminal is only 8 rows by 30 columns, smaller than the 40 by 12 plot the adapter must
  // still draw.
  const PlotRun run = plotOnTerminal(s, "T.gnu", "", 8, 30);
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.prompts, 1) << run.screen;
  // Exactly 40 wide, even though the terminal has only 30 columns.
  EXPECT_EQ(widestLine(run.screen), 40u) << run.screen;
  const std::size_t top = run.screen.find("Caso");
  const std::size_t prompt = run.screen.find("Press Enter to go on");
  ASSERT_NE(top, std::string::npos) << run.screen;
  ASSERT_NE(prompt, std::string::npos) << run.screen;
  // At least 10 newlines from the title to the prompt means the drawing spans the 12 lines or so
  // that the plot needs.
  EXPECT_GE(countOf(run.screen.substr(top, prompt - top), "\n"), 10u) << "12 lines: " << run.screen;
}

TEST(Wgnuplot, APauseOfTheUsersAndAnApostropheInTheTitleNeedNothingMore) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  std::string script = runScript("T.dat", "Barra d'agua (12/12/2026)");
  script.replace(script.find("set style data lines"), 20, "pause -1");
  s.put("T.gnu", script);
  const PlotRun run = plotOnTerminal(s, "T.gnu", "", 24, 80);
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.prompts, 1) << run.screen;
  EXPECT_EQ(countOf(run.screen, "Barra d'agua (12/12/2026)"), 1u) << run.screen;
}

// Titles written to run a command or to drive the terminal: drawn as written, their
// control characters as \xNN, and nothing runs. `raw` holds the sequences that must
// never reach the terminal ("a|b").
struct HostileTitle {
  // Becomes the test's name suffix, and is also what PrintTo shows.
  const char* name;
  // The LANG the adapter runs under.
  const char* locale;
  std::string title;  // code page 1252
  std::string drawn;  // as the terminal shows it; in UTF-8 an undefined byte as '?'
  // Pieces are separated by '|'; an empty string means no piece is checked.
  std::string raw;
};

// clang-format off
const HostileTitle kHostileTitles[] = {
  {"Backquote",         "C.UTF-8", "Barra `touch pwned` x",               "Barra `touch pwned` x",               ""},
  {"Dollar",            "C.UTF-8", "Barra $(touch pwned) $HOME",          "Barra $(touch pwned) $HOME",          ""},
  {"SystemApostrophes", "C.UTF-8", "x'' ; system \"touch pwned\" ; '''",  "x'' ; system \"touch pwned\" ; '''",  ""},
  {"LeadingApostrophe", "C.UTF-8", "'A' ; system 'touch pwned' ; '",      "'A' ; system 'touch pwned' ; '",      ""},
  {"QuotesBackslashAt", "C.UTF-8", "\"q\" \\ \\\" @GPVAL_PWD T_0",        "\"q\" \\ \\\" @GPVAL_PWD T_0",        ""},
  {"ControlBytes",      "C.UTF-8", "A \x1b]52;c;cHduZWQ=\x07 \x1b[2J\x7f",
                                   "A \\x1B]52;c;cHduZWQ=\\x07 \\x1B[2J\\x7F",                                   "\x1b]52|\x1b[2J|\x7f"},
  {"C1InUtf8",          "C.UTF-8", "A \x9b" "2J \x8d",                    "A \xe2\x80\xba" "2J ?",                "\x8d"},
  {"C1OutsideUtf8",     "C",       "A \x9b" "2J \x90 \xe3",               "A \\x9B2J \\x90 \xe3",                "\x9b|\x90"},
};
// clang-format on

void PrintTo(const HostileTitle& c, std::ostream* out) { *out << c.name; }

class WgnuplotTitles : public ::testing::TestWithParam<HostileTitle> {};

// Each title goes into the record of an otherwise normal script. A command in it would create
// "pwned" in the case folder, where the adapter runs.
TEST_P(WgnuplotTitles, AreDrawnAsWrittenAndRunNothing) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  const HostileTitle& c = GetParam();
  Scratch s;
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript("T.dat", c.title));
  ScopedPty pty;
  ASSERT_TRUE(startOnTerminal(pty.session, inFolder(s, "env -u LC_ALL -u LC_CTYPE -u DISPLAY -u WAYLAND_DISPLAY LANG=" +
                                                           std::string(c.locale) + " " + shellQuote(adapter("wgnuplot")) +
                                                           " T.gnu"),
                              30, 100));
  // The plot must reach the prompt; a title that broke the script would show gnuplot's error
  // instead.
  ASSERT_NE(waitForText(pty.session, "Press Enter to go on"), std::string::npos) << pty.session.screen;
  typeText(pty.session, "\r");
  ASSERT_TRUE(waitForEnd(pty.session));
  const std::string& screen = pty.session.screen;
  EXPECT_EQ(pty.session.status, 0) << screen;
  EXPECT_FALSE(s.has("pwned")) << "a command of the title ran";
  // The title must appear exactly once, in the form `drawn` gives for this locale.
  EXPECT_EQ(countOf(screen, c.drawn), 1u) << c.drawn << " in\n" << screen;
  EXPECT_EQ(screen.find("wgnuplot: gnuplot stopped"), std::string::npos) << screen;
  // Splits raw at each '|': "\x1b]52|\x1b[2J|\x7f" gives three pieces, and each must be absent
  // from the screen. After the last piece, start passes raw's size, which ends the loop.
  std::size_t start = 0;
  while (!c.raw.empty() && start <= c.raw.size()) {
    const std::size_t bar = c.raw.find('|', start);
    const std::size_t end = bar == std::string::npos ? c.raw.size() : bar;
    EXPECT_EQ(screen.find(c.raw.substr(start, end - start)), std::string::npos) << "raw on the terminal: " << screen;
    start = end + 1;
  }
}

// Each hostile case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(Hostile, WgnuplotTitles, ::testing::ValuesIn(kHostileTitles),
                         [](const ::testing::TestParamInfo<HostileTitle>& info) { return info.param.name; });

// The title record is the one the run wrote: the record before the last, "replot",
// wherever the user's lines leave it; a title of the user's own stays the user's.
TEST(Wgnuplot, TheTitleIsTheRecordBeforeTheLastReplot) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.dat", kTable);
  const std::string users = "set title 'Do usuario `touch pwned`'\r\nset grid\r\n\r\nset key top left\r\n"
                            "set style data lines\r\nplot 'T.dat' using 1:2 title 'analitico'\r\n";
  const std::string record = "set title '" + titleRecordText("Caso `touch pwned` d'agua");
  // The second script has an extra line before the record and no line end after the last "replot".
  // In both, the title record is the line before that replot.
  for (const std::string& script : {users + record + "\r\nreplot\r\n", users + "set grid\r\n" + record + "\r\nreplot"}) {
    s.put("T.gnu", script);
    const PlotRun run = plotOnTerminal(s, "T.gnu", "", 30, 100);
    EXPECT_EQ(run.status, 0) << run.screen;
    // The run's title, with its backquotes and apostrophe, is drawn once and runs nothing.
    EXPECT_EQ(countOf(run.screen, "Caso `touch pwned` d'agua"), 1u) << run.screen;
    EXPECT_FALSE(s.has("pwned")) << "a command of a title ran";
  }
}

// A signal ends an adapter as it would end a shell: 128 and its number, with the
// temporary folder gone. The signal goes to the process group, as a terminal's
// does, while gnuplot (a stand-in that waits) runs; the adapter starts with INT
// not ignored, as from a terminal (sh ignores it in what it runs in the background).
TEST(Wgnuplot, ASignalEndsItWithTheSignalsStatus) {
  // No real gnuplot is needed: the adapter finds a fake one first on PATH.
  Scratch s;
  s.put("T.gnu", runScript("T.dat", "Caso"));
  const fs::path fakes = s.root / "fakes";
  fs::create_directories(fakes);
  const fs::path started = s.root / "started";
  // Asked with -e, the fake names qt among its terminals, so with DISPLAY set the adapter takes
  // the window path. Otherwise it marks that it started and execs sleep, so the sleep takes its
  // place in the same process group.
  putScript(fakes / "gnuplot", "if [ \"$1\" = -e ]; then echo ' dumb qt unknown '; exit 0; fi\n"
                               "touch " + shellQuote(started.string()) + "\nexec sleep 30\n");
  // TMPDIR points here, so the adapter's temporary folder can be checked afterwards.
  const fs::path temporary = s.root / "tmp";
  // Each expected status is 128 plus the signal's number: 1, 2 and 15 give 129, 130 and 143.
  for (const auto& [signal, status] : {std::pair{"HUP", 129}, std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
    SCOPED_TRACE(signal);
    // Marker and temporary folder are reset so that each signal starts from nothing.
    fs::remove(started);
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    // setsid puts the adapter in a group of its own, so "-$pid" names it. env --default-signal=INT
    // undoes sh's ignoring of INT for background jobs. The loop polls up to 400 times at 0.05 s,
    // up to 20 s, for gnuplot to start; the status from wait is then written to a file.
    const std::string run = "DISPLAY=:99 TMPDIR=" + shellQuote(temporary.string()) + " PATH=" +
                            shellQuote(fakes.string()) + ":/usr/bin:/bin setsid env --default-signal=INT " + shellQuote(adapter("wgnuplot")) +
                            " T.gnu </dev/null >/dev/null 2>&1 & pid=$!; n=0; until [ -e " +
                            shellQuote(started.string()) + " ] || [ $n -ge 400 ]; do sleep 0.05; n=$((n + 1)); done; " +
                            "/bin/kill -s " + signal + " -- -$pid; wait $pid; echo $? > " +
                            shellQuote((s.root / "status").string());
    shellSucceeds(inFolder(s, run));
    EXPECT_EQ(readFile(s.root / "status"), std::to_string(status) + "\n");
    // The temporary folder must be empty afterwards: the adapter removed what it made before
    // ending.
    EXPECT_TRUE(fs::is_empty(temporary)) << "the adapter's temporary folder is left";
  }
}

// With a display and a gnuplot that has a window terminal the plot goes to a window
// that the run waits on. A stand-in gnuplot that names qt among its terminals logs
// the commands it is given; the real window is gnuplot's business.
TEST(Wgnuplot, WithADisplayAndAWindowTerminalThePlotGoesToAWindow) {
  Scratch s;
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript("T.dat", "Caso"));
  const fs::path fakes = s.root / "fakes";
  fs::create_directories(fakes);
  const std::string log = shellQuote((s.root / "gnuplot.log").string());
  // The fake answers the terminal query with qt in the list, and otherwise appends the file it was
  // handed to the log; that file is the adapter's driver script.
  putScript(fakes / "gnuplot", "if [ \"$1\" = -e ]; then echo ' dumb qt unknown '; exit 0; fi\n"
                               "cat \"$1\" >> " + log + "\n");
  // The window path must behave the same from a terminal and without one.
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "from a terminal" : "without a terminal");
    fs::remove(s.root / "gnuplot.log");
    const std::string settings = "DISPLAY=:99 PATH=" + shellQuote(fakes.string()) + ":/usr/bin:/bin";
    if (terminal) {
      ScopedPty pty;
      ASSERT_TRUE(startOnTerminal(pty.session, inFolder(s, environmentFor("C.UTF-8", settings) + " " +
                                                               shellQuote(adapter("wgnuplot")) + " T.gnu")));
      // Nothing is typed: with a window the adapter asks for no Enter and just ends once gnuplot
      // returns.
      ASSERT_TRUE(waitForEnd(pty.session)) << "no Enter is asked for: " << pty.session.screen;
      EXPECT_EQ(pty.session.status, 0);
      EXPECT_NE(pty.session.screen.find("close the plot window of T.gnu to go on"), std::string::npos)
          << pty.session.screen;
    } else {
      const std::string command = inFolder(s, environmentFor("C.UTF-8", settings) + " setsid -w " +
                                                  shellQuote(adapter("wgnuplot")) + " T.gnu </dev/null >/dev/null 2>&1");
      EXPECT_EQ(std::system(("sh -c " + shellQuote(command)).c_str()), 0);
    }
    const std::string commands = readFile(s.root / "gnuplot.log");
    // The order checked: output sent to /dev/null, then the script loaded, then the qt window
    // titled after the script, a replot into it, and a wait for the window to close.
    const std::size_t silent = commands.find("set output '/dev/null'");
    const std::size_t load = commands.find("load '");
    const std::size_t window = commands.find("set terminal qt title 'wgnuplot T.gnu'");
    // The search for replot starts at the terminal line, so the replot counted is one that comes
    // after the switch to the window.
    const std::size_t replot = commands.find("replot", window == std::string::npos ? 0 : window);
    const std::size_t wait = commands.find("pause mouse close");
    ASSERT_NE(silent, std::string::npos) << commands;
    EXPECT_LT(silent, load) << commands;
    EXPECT_LT(load, window) << commands;
    EXPECT_LT(window, replot) << commands;
    EXPECT_LT(replot, wait) << commands;
    // The driver declares UTF-8, the encoding of the copy it loads.
    EXPECT_NE(commands.find("set encoding utf8"), std::string::npos) << commands;
  }
}

// A user line that sets the encoding, as the copy gnuplot loads holds it: in a UTF-8
// locale the copy is UTF-8 and says so, whatever abbreviation the user wrote; in
// the C locale the copy keeps the script's bytes and its word.
struct EncodingLine {
  const char* name;
  // The text the script starts with, in code page 1252.
  const char* user;      // the script's first line (code page 1252)
  // The expected first line of the copy in C.UTF-8. In the C locale the copy must keep `user` as
  // written.
  const char* utf8;      // that line in the copy, in C.UTF-8
};

// The first six cases name the encoding option in some form and must come out as utf8, keeping a
// trailing comment or command. InAString and NotTheOption do not set the option, so their lines
// stay as written even in the UTF-8 copy.
const EncodingLine kEncodingLines[] = {
    {"Whole",         "set encoding cp1252",             "set encoding utf8"},
    {"Abbreviated",   "set encod cp1252",                "set encoding utf8"},
    {"Shortest",      "se enc cp1252",                   "set encoding utf8"},
    {"Indented",      "  set   encoding   iso_8859_1",   "set encoding utf8"},
    {"Quoted",        "set encoding \"cp1252\" # old",   "set encoding utf8 # old"},
    {"MoreAfter",     "set encoding cp1252; set grid",   "set encoding utf8; set grid"},
    {"Bare",          "set encoding",                    "set encoding utf8"},
    {"InAString",     "set xlabel 'set encoding cp1252'", "set xlabel 'set encoding cp1252'"},
    {"NotTheOption",  "set encodingx cp1252",            "set encodingx cp1252"},
};

class WgnuplotEncodingLines : public ::testing::TestWithParam<EncodingLine> {};

TEST_P(WgnuplotEncodingLines, SayUtf8InTheUtf8Copy) {
  const EncodingLine& c = GetParam();
  Scratch s;
  s.put("T.dat", kTable);
  // The second line holds one non-ASCII code page 1252 byte. The escape is split from the C
  // because C is a hex digit.
  s.put("T.gnu", std::string(c.user) + "\r\nset ylabel 'T (\xb0" "C)'\r\n" + runScript("T.dat", "Caso"));
  const fs::path fakes = s.root / "fakes";
  fs::create_directories(fakes);
  const std::string log = shellQuote((s.root / "copy.log").string());
  // The stand-in names qt among its terminals and keeps the copy its driver loads.
  putScript(fakes / "gnuplot", "if [ \"$1\" = -e ]; then echo ' dumb qt unknown '; exit 0; fi\n"
                               "copy=$(sed -n \"s/^load '\\(.*\\)'\\$/\\1/p\" \"$1\")\n"
                               "cat \"$copy\" > " + log + "\n");
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "C.UTF-8" : "C");
    fs::remove(s.root / "copy.log");
    const std::string settings = "DISPLAY=:99 PATH=" + shellQuote(fakes.string()) + ":/usr/bin:/bin";
    const std::string command = inFolder(s, environmentFor(utf8 ? "C.UTF-8" : "C", settings) + " setsid -w " +
                                                shellQuote(adapter("wgnuplot")) + " T.gnu </dev/null >/dev/null 2>&1");
    EXPECT_EQ(std::system(("sh -c " + shellQuote(command)).c_str()), 0);
    const std::string copy = readFile(s.root / "copy.log");
    // In UTF-8 the byte becomes a two-byte sequence and the encoding line says utf8. In C, both
    // lines are kept byte for byte.
    const std::string head = utf8 ? std::string(c.utf8) + "\r\nset ylabel 'T (\xc2\xb0" "C)'\r\n"
                                  : std::string(c.user) + "\r\nset ylabel 'T (\xb0" "C)'\r\n";
    EXPECT_EQ(copy.substr(0, head.size()), head) << copy;
  }
}

// Each encoding case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(UserLines, WgnuplotEncodingLines, ::testing::ValuesIn(kEncodingLines),
                         [](const ::testing::TestParamInfo<EncodingLine>& info) { return std::string(info.param.name); });

TEST(Wgnuplot, WithoutATerminalOrADisplayItReturnsAtOnceAndSilently) {
  Scratch s;
  s.put("T.gnu", runScript("T.dat", "Caso"));
  // environmentFor already unsets DISPLAY and WAYLAND_DISPLAY. setsid -w removes the terminal, so
  // the adapter has nowhere to draw.
  const std::string command = inFolder(s, environmentFor("C.UTF-8", "") + " setsid -w " +
                                              shellQuote(adapter("wgnuplot")) + " T.gnu </dev/null >" +
                                              shellQuote((s.root / "out").string()) + " 2>&1");
  EXPECT_EQ(std::system(("sh -c " + shellQuote(command)).c_str()), 0);
  // The adapter must exit 0 and write nothing to either stdout or stderr.
  EXPECT_EQ(readFile(s.root / "out"), "");
}

}  // namespace
}  // namespace zandovir::test
