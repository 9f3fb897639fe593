// A received case whose title is written to run its author's commands or to drive
// the user's terminal: run for pictures in batch, interactively through the real
// wgnuplot adapter on a pseudo-terminal, and by plain gnuplot on the refreshed
// script. No command of the title runs, the title is drawn as written (its control
// characters as \xNN), and nothing of it reaches the terminal as a control sequence.
// Control bytes in a value's line are shown escaped in the cause line and in the
// warnings too.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_folder.h"
#include "support/pty_session.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

const char kClock[] = "2026 12 13 6 0 0";
const char kDate[] = " (13/12/2026)";

bool haveGnuplot() { return shellSucceeds("command -v gnuplot >/dev/null"); }
bool havePython() { return shellSucceeds("command -v python3 >/dev/null"); }

struct HostileTitle {
  const char* name;
  std::string title;  // as the case label holds it (code page 1252)
  // As the adapters draw it on a UTF-8 terminal, the date after it: the five bytes
  // code page 1252 leaves undefined as '?'.
  std::string drawn;
  // The control sequences of the title that must never reach the terminal raw.
  std::string raw;
};

// clang-format off
const HostileTitle kTitles[] = {
  {"Backquote",         "Barra `touch pwned` aquecida",          "Barra `touch pwned` aquecida",          ""},
  {"Dollar",            "Barra $(touch pwned) ${HOME} $HOME",    "Barra $(touch pwned) ${HOME} $HOME",    ""},
  {"SystemApostrophes", "x'' ; system \"touch pwned\" ; '''",    "x'' ; system \"touch pwned\" ; '''",    ""},
  {"LeadingApostrophe", "'Barra' d'agua ; system 'touch pwned'", "'Barra' d'agua ; system 'touch pwned'", ""},
  {"BackslashAndMacro", "c:\\dados\\ \"q\" @GPVAL_PWD T_0 \\",   "c:\\dados\\ \"q\" @GPVAL_PWD T_0 \\",   ""},
  {"ControlBytes",      "Barra \x1b]52;c;cHduZWQ=\x07 \x1b[2J \x1b]0;owned\x07 fim",
                        "Barra \\x1B]52;c;cHduZWQ=\\x07 \\x1B[2J \\x1B]0;owned\\x07 fim",  "\x1b]52;|\x1b[2J|\x1b]0;owned"},
  {"EightBitControls",  "Barra \x9b" "2J \x90 \x9d fim",         "Barra \xe2\x80\xba" "2J ? ? fim",        "\x9b|\x90|\x9d"},
};
// clang-format on

void PrintTo(const HostileTitle& c, std::ostream* out) { *out << c.name; }

// The title as dados.ent holds it: in double quotes, a quote inside written twice.
std::string quotedTitle(const std::string& title) {
  std::string quoted = "\"";
  for (const char c : title) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A case folder: the heated bar of 11 nodes titled `title`, with its four scripts
// (six lines that plain gnuplot runs as they stand: no pause).
void putCase(const Scratch& s, const std::string& title) {
  s.putAllOf(sourceFolder() / "tests/e2e/fixtures/heated_bar/input");
  s.put("dados.ent", dataFile("11", "1.0", "100", "20", "50", "1.0E4", quotedTitle(title)));
}

// The pieces of `raw` ("a|b|c").
std::vector<std::string> piecesOf(const std::string& raw) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (!raw.empty() && start <= raw.size()) {
    const std::size_t bar = raw.find('|', start);
    const std::size_t end = bar == std::string::npos ? raw.size() : bar;
    pieces.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The bytes of `text` that a terminal would take as the start of a control
// sequence: ESC, BEL and the C1 controls.
void expectNoRawSequence(const std::string& screen, const std::string& raw) {
  for (const std::string& piece : piecesOf(raw)) {
    EXPECT_EQ(screen.find(piece), std::string::npos) << "raw on the terminal: " << screen;
  }
}

// The texts of an SVG file, one <text> element a line, as an XML parser reads them.
std::string svgTexts(const Scratch& s, const std::string& name) {
  const fs::path out = s.root / "texts";
  const std::string program =
      "import sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "for t in root.iter('{http://www.w3.org/2000/svg}text'):\n"
      "    sys.stdout.buffer.write((''.join(t.itertext()) + '\\n').encode('utf-8'))\n";
  std::system(("python3 -c " + shellQuote(program) + " " + shellQuote((s.dir / name).string()) + " >" +
               shellQuote(out.string()) + " 2>&1").c_str());
  return readFile(out);
}

class HostileTitles : public ::testing::TestWithParam<HostileTitle> {};

TEST_P(HostileTitles, RunForPicturesNothingRunsAndTheTitleIsDrawnAsWritten) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  const HostileTitle& c = GetParam();
  for (const char* format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    Scratch s;
    putCase(s, c.title);
    const RunResult r = s.run(fixedClockBinary(), std::string(kClock) + " --batch --plots " + format);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_FALSE(s.has("pwned")) << "a command of the title ran";
    EXPECT_EQ(r.launches, "");
    expectNoRawSequence(r.errors, c.raw);
    for (const char* field : {"T", "u", "e", "s"}) EXPECT_TRUE(s.has(std::string(field) + "." + format)) << field;
    // The report keeps the title as it stands.
    EXPECT_NE(s.get("saida.txt").find("Caso e Dia = " + c.title + kDate), std::string::npos);
    if (std::string(format) == "svg" && havePython()) {
      const std::string texts = svgTexts(s, "T.svg");
      EXPECT_NE(texts.find("\n" + c.drawn + kDate + "\n"), std::string::npos) << c.drawn << " among\n" << texts;
    }
  }
}

// The refreshed script run by gnuplot itself, as the Windows program's "wgnuplot
// T.gnu" runs it: no command of the title runs. The title is the label as written,
// where gnuplot can read it: gnuplot 5.4 cannot read an apostrophe string that
// starts with an apostrophe or holds two in a row, and refuses the line instead.
TEST_P(HostileTitles, PlainGnuplotOnTheRefreshedScriptRunsNothing) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  const HostileTitle& c = GetParam();
  Scratch s;
  putCase(s, c.title);
  const RunResult r = s.run(fixedClockBinary(), std::string(kClock) + " --batch");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The title, its blanks dropped, printed between two markers.
  s.put("driver.gp", "set terminal dumb\nset output '/dev/null'\nload 'T.gnu'\nshow title\n");
  const fs::path shown = s.root / "shown";
  shellSucceeds("cd " + shellQuote(s.dir.string()) + " && gnuplot driver.gp </dev/null >" +
                shellQuote(shown.string()) + " 2>&1");
  EXPECT_FALSE(s.has("pwned")) << "a command of the title ran";
  const std::string said = readFile(shown);
  const bool unreadable = c.title.find("''") != std::string::npos || c.title[0] == '\'';
  if (unreadable && said.find("\"T.gnu\" line 7: ") != std::string::npos) return;
  // show title writes a backslash and a quote with a backslash before them, and a
  // control or a byte from 0x80 on in octal; the label keeps the blanks of its field.
  std::string expected;
  for (const char ch : c.title + kDate) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      expected += std::string("\\") + ch;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      expected += octal;
    } else {
      expected += ch;
    }
  }
  const std::size_t at = said.find("title is \"" + expected);
  ASSERT_NE(at, std::string::npos) << expected << " in\n" << said;
  const std::size_t end = said.find_first_not_of(' ', at + 10 + expected.size());
  ASSERT_NE(end, std::string::npos) << said;
  EXPECT_EQ(said[end], '"') << "nothing after the label but its blanks: " << said;
}

// The program as a user runs it, on a terminal: the real wgnuplot adapter draws
// each plot in the terminal and waits for Enter.
TEST_P(HostileTitles, ShownThroughTheAdapterNothingRunsAndNothingRawReachesTheTerminal) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  const HostileTitle& c = GetParam();
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    Scratch s;
    putCase(s, c.title);
    fs::remove(s.bin / "wgnuplot");
    fs::create_symlink(sourceFolder() / "tools" / "wgnuplot", s.bin / "wgnuplot");
    ScopedPty pty;
    const std::string command = "cd " + shellQuote(s.dir.string()) +
                                " && env -u LC_ALL -u LC_CTYPE -u DISPLAY -u WAYLAND_DISPLAY LANG=" + locale +
                                " PATH=" + shellQuote(s.bin.string()) + ":\"$PATH\" " +
                                shellQuote(fixedClockBinary()) + " " + kClock;
    ASSERT_TRUE(startOnTerminal(pty.session, command, 40, 120));
    int prompts = 0;
    for (std::size_t from = 0;;) {
      const std::size_t at = waitForText(pty.session, "Enter to go on", 30, from);
      if (at == std::string::npos) break;
      ++prompts;
      typeText(pty.session, "\r");
      from = at + 1;
    }
    ASSERT_TRUE(waitForEnd(pty.session)) << pty.session.screen;
    const std::string& screen = pty.session.screen;
    EXPECT_EQ(pty.session.status, 0) << screen;
    EXPECT_EQ(prompts, 4) << screen;
    EXPECT_FALSE(s.has("pwned")) << "a command of the title ran";
    expectNoRawSequence(screen, c.raw);
    if (std::string(locale) == "C.UTF-8") {
      EXPECT_NE(screen.find(c.drawn + kDate), std::string::npos) << c.drawn << " in\n" << screen;
    } else if (std::string(c.name) == "EightBitControls") {
      EXPECT_NE(screen.find("Barra \\x9B2J \\x90 \\x9D fim"), std::string::npos) << screen;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Titles, HostileTitles, ::testing::ValuesIn(kTitles),
                         [](const ::testing::TestParamInfo<HostileTitle>& info) { return info.param.name; });

// A value ended by a comma is shown with its line; control bytes in that line are
// shown as \xNN in the cause line of a failure and in a warning, never raw.
TEST(HostileLines, ControlBytesInACommaEndedLineAreShownEscaped) {
  struct Row {
    const char* name;
    std::string data;
    int status;
    std::string shown;  // in the messages on standard error
  } const rows[] = {
      {"CauseLine", dataFile("11", "1.0", "0", "100", "0,\x1b]52;c;cHduZWQ=\x07", "10"), 1,
       "in the closed form: the thermal conductivity k is 0 (line 5 of dados.ent, which reads "
       "\"0,\\x1B]52;c;cHduZWQ=\\x07\"; a comma ends a value, so write a decimal point)"},
      {"Warning", dataFile("11", "-1,\x1b[2J\x1b]0;owned\x07", "0", "100", "45", "0"), 0,
       "warning: the bar length L is -1 (line 2 of dados.ent, which reads \"-1,\\x1B[2J\\x1B]0;owned\\x07\"; "
       "a comma ends a value, so write a decimal point); a bar's length is not negative"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scratch s;
    s.put("dados.ent", row.data);
    putScripts(s);
    const RunResult r = s.run(programBinary(), "--batch");
    EXPECT_EQ(r.status, row.status) << r.errors;
    EXPECT_NE(r.errors.find(row.shown), std::string::npos) << r.errors;
    expectNoRawSequence(r.errors, "\x1b|\x07");
  }
}

}  // namespace
}  // namespace zandovir::e2e
