// tools/zandovir-draw: the picture of a refreshed plot script beside it, run as the
// program runs it ("zandovir-draw FORMAT SCRIPT" in the case folder), and its
// check of the format before a run touches anything.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <ostream>
#include <string>
#include <utility>

#include "support/case_folder.h"

namespace zandovir::test {
namespace {

namespace fs = std::filesystem;

std::string tool() { return (sourceFolder() / "tools" / "zandovir-draw").string(); }

bool haveGnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }
bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// A plot script as a run leaves it: six user lines in code page 1252, the title
// record with the label in its 112-character field (each apostrophe doubled), and
// replot.
std::string runScript(const std::string& title, const std::string& keyLine = "set key top left") {
  std::string field = title;
  field.resize(112, ' ');
  std::string label;  // each apostrophe doubled, as the run writes it
  for (const char c : field) label += c == '\'' ? std::string("''") : std::string(1, c);
  return "set xlabel 'x'\r\nset ylabel 'valor'\r\n" + keyLine + "\r\nset grid\r\nset style data lines\r\n"
         "plot 'T.dat' using 1:2 with lines title 'analitico', 'T.dat' using 1:3 with points title 'numerico'\r\n"
         "set title '" + label + "\r\nreplot\r\n";
}

constexpr const char* kTable =
    "   0.000000000000000E+00   1.000000000000000E+02   1.000000000000000E+02\r\n"
    "   5.000000000000000E-01   1.600000000000000E+02   1.600000000000000E+02\r\n"
    "   1.000000000000000E+00   2.000000000000000E+01   2.000000000000000E+01\r\n";

struct DrawRun {
  int status = -1;
  std::string errors;
};

// Runs the tool with `arguments` through sh -c in the case folder, as a user
// with umask 022, with `settings` put in front as env assignments.
DrawRun drawIn(const Scratch& s, const std::string& arguments, const std::string& settings = "") {
  const fs::path errors = s.root / "draw.err";
  const std::string command = "cd " + shellQuote(s.dir.string()) + " && umask 022 && env LANG=C.UTF-8 " + settings +
                              " /bin/sh " +
                              shellQuote(tool()) + " " + arguments + " </dev/null >/dev/null 2>" +
                              shellQuote(errors.string());
  const int raw = std::system(("sh -c " + shellQuote(command)).c_str());
  DrawRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.errors = readFile(errors);
  return run;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::size_t linesOf(const std::string& text) { return countOf(text, "\n"); }

// A case folder holding T.dat and T.gnu refreshed with `title`.
void putCase(Scratch& s, const std::string& title, const std::string& keyLine = "set key top left") {
  s.put("T.dat", kTable);
  s.put("T.gnu", runScript(title, keyLine));
}

// The texts of an SVG file, one <text> element a line, as an XML parser reads
// them; "(not XML) ..." when the file does not parse.
std::string svgTexts(const fs::path& svg, const Scratch& s) {
  const fs::path out = s.root / "texts";
  const std::string program =
      "import sys, xml.etree.ElementTree as E\n"
      "try:\n"
      "    root = E.parse(sys.argv[1]).getroot()\n"
      "except E.ParseError as e:\n"
      "    print('(not XML)', e); sys.exit(0)\n"
      "for t in root.iter('{http://www.w3.org/2000/svg}text'):\n"
      "    sys.stdout.buffer.write((''.join(t.itertext()) + '\\n').encode('utf-8'))\n";
  std::system(("python3 -c " + shellQuote(program) + " " + shellQuote(svg.string()) + " >" +
               shellQuote(out.string()) + " 2>&1").c_str());
  return readFile(out);
}

// Big-endian 32-bit number at `at`.
unsigned long bigEndian(const std::string& bytes, std::size_t at) {
  unsigned long value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// ---------------------------------------------------------------- one picture per file

TEST(Draw, APngHoldsOneImageAt800By600) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  putCase(s, "Barra aquecida (12/12/2026)");
  const DrawRun run = drawIn(s, "png T.gnu");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string png = s.get("T.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(bigEndian(png, 16), 800u);
  EXPECT_EQ(bigEndian(png, 20), 600u);
  EXPECT_EQ(countOf(png, "IEND"), 1u) << "one image";
  EXPECT_EQ(png.rfind("IEND"), png.size() - 8) << "nothing after the image";
  EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.dat", "T.gnu", "T.png"}));
  EXPECT_EQ(fs::status(s.dir / "T.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
      << "the mode of any new file";
}

TEST(Draw, AnSvgIsOneWellFormedDocumentWithTheTitleAsTheReportShowsIt) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  if (!havePython()) GTEST_SKIP() << "python3 is not installed: the XML check needs it";
  Scratch s;
  putCase(s, "Barra aquecida (12/12/2026)");
  const DrawRun run = drawIn(s, "svg T.gnu");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string svg = s.get("T.svg");
  EXPECT_EQ(countOf(svg, "<svg"), 1u);
  EXPECT_NE(svg.find("width=\"800\" height=\"600\""), std::string::npos);
  const std::string texts = svgTexts(s.dir / "T.svg", s);
  EXPECT_EQ(texts.find("(not XML)"), std::string::npos) << texts;
  EXPECT_NE(texts.find("\nBarra aquecida (12/12/2026)\n"), std::string::npos) << "the title, no blanks after it:\n"
                                                                              << texts;
  EXPECT_EQ(countOf(texts, "Barra aquecida"), 1u) << texts;
  EXPECT_EQ(countOf(texts, "analitico"), 1u) << "one drawing, with the user's key:\n" << texts;
  EXPECT_EQ(countOf(texts, "valor"), 1u) << "the user's label:\n" << texts;
}

TEST(Draw, APdfHasOnePage) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  putCase(s, "Barra aquecida (12/12/2026)");
  const DrawRun run = drawIn(s, "pdf T.gnu");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string pdf = s.get("T.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(countOf(pdf, "/Type /Page") - countOf(pdf, "/Type /Pages"), 1u);
  EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos) << "a finished file";
}

// ---------------------------------------------------------------- the title as written

struct TitleCase {
  const char* name;
  const char* label;  // code page 1252, as the run writes it
  const char* shown;  // UTF-8, as the picture shows it
};

const TitleCase kTitles[] = {
    {"Apostrophe",      "Barra d'agua (12/12/2026)",          "Barra d'agua (12/12/2026)"},
    {"TwoApostrophes",  "'Caso' 'A'",                         "'Caso' 'A'"},
    {"QuotesBackslash", "\"A\" c:\\dados\\ '",                "\"A\" c:\\dados\\ '"},
    {"EnhancedMarkup",  "T_0 ^2 @x & {a} ~b \\n <c>",         "T_0 ^2 @x & {a} ~b \\n <c>"},
    {"CodePage1252",    "Tens\xe3o t\xe9rmica \x93\x80\x94",  "Tensão térmica “€”"},
    {"UndefinedByte",   "Caso \x81 A",                        "Caso ? A"},
    {"FullField",       "",                                   ""},  // 112 characters, see below
};

class DrawTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(DrawTitles, ShowTheLabelWithoutItsBlanksAndAsWritten) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  if (!havePython()) GTEST_SKIP() << "python3 is not installed: the XML check needs it";
  std::string label = GetParam().label;
  std::string shown = GetParam().shown;
  if (label.empty()) {
    for (int i = 0; label.size() < 112; ++i) label += static_cast<char>('a' + i % 26);
    label[50] = '\'';
    shown = label;
  }
  Scratch s;
  putCase(s, label);
  const DrawRun run = drawIn(s, "svg T.gnu");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string texts = svgTexts(s.dir / "T.svg", s);
  EXPECT_NE(texts.find("\n" + shown + "\n"), std::string::npos) << shown << " among\n" << texts;
}

INSTANTIATE_TEST_SUITE_P(Titles, DrawTitles, ::testing::ValuesIn(kTitles),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// Titles written to run a command: drawn as written (control characters as \xNN),
// and nothing runs, in every format.
const TitleCase kHostileTitles[] = {
    {"Backquote",         "Barra `touch pwned` x",               "Barra `touch pwned` x"},
    {"Dollar",            "Barra $(touch pwned) ${HOME}",        "Barra $(touch pwned) ${HOME}"},
    {"SystemApostrophes", "x'' ; system \"touch pwned\" ; '''",  "x'' ; system \"touch pwned\" ; '''"},
    {"LeadingApostrophe", "'A' ; system 'touch pwned' ; '",      "'A' ; system 'touch pwned' ; '"},
    {"MacroAndBackslash", "@GPVAL_PWD \\`touch pwned\\` \\ x",   "@GPVAL_PWD \\`touch pwned\\` \\ x"},
    {"ControlBytes",      "A \x1b]52;c;cHduZWQ=\x07 \x01\x7f",   "A \\x1B]52;c;cHduZWQ=\\x07 \\x01\\x7F"},
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class DrawHostileTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(DrawHostileTitles, RunNothingAndAreDrawnAsWritten) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    Scratch s;
    putCase(s, GetParam().label);
    const DrawRun run = drawIn(s, std::string(format) + " T.gnu");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(s.has("pwned")) << "a command of the title ran";
    EXPECT_TRUE(s.has(std::string("T.") + format));
    if (std::string(format) == "svg" && havePython()) {
      const std::string texts = svgTexts(s.dir / "T.svg", s);
      EXPECT_EQ(texts.find("(not XML)"), std::string::npos) << texts;
      EXPECT_NE(texts.find(std::string("\n") + GetParam().shown + "\n"), std::string::npos)
          << GetParam().shown << " among\n" << texts;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, DrawHostileTitles, ::testing::ValuesIn(kHostileTitles),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// gnuplot's messages reach the terminal with their control characters as \xNN: a
// user's line that gnuplot refuses is shown so.
TEST(Draw, GnuplotsMessagesShowNoControlCharacter) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  putCase(s, "Caso", "set key \x1b]52;c;cHduZWQ=\x07");
  const DrawRun run = drawIn(s, "png T.gnu");
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_NE(run.errors.find("\\x1B]52;c;cHduZWQ=\\x07"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find('\x1b'), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find('\x07'), std::string::npos) << run.errors;
}

// A signal ends the tool as it would end a shell, 128 and its number, and leaves no
// picture and no temporary folder. It goes to the process group, as a terminal's
// does, while gnuplot (a stand-in that waits) runs; the tool starts with INT not
// ignored, as from a terminal.
TEST(Draw, ASignalEndsItWithTheSignalsStatusAndNoPicture) {
  Scratch s;
  putCase(s, "Caso");
  const fs::path fakes = s.root / "fakes";
  fs::create_directories(fakes);
  const fs::path started = s.root / "started";
  writeFile(fakes / "gnuplot", "#!/bin/sh\nif [ \"$1\" = -e ]; then echo ' dumb png pngcairo unknown '; exit 0; fi\n"
                               "touch " + shellQuote(started.string()) + "\nexec sleep 30\n");
  fs::permissions(fakes / "gnuplot", fs::perms::owner_all);
  const fs::path temporary = s.root / "tmp";
  for (const auto& [signal, status] : {std::pair{"HUP", 129}, std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
    SCOPED_TRACE(signal);
    fs::remove(started);
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    const std::string command =
        "cd " + shellQuote(s.dir.string()) + " && TMPDIR=" + shellQuote(temporary.string()) + " PATH=" +
        shellQuote(fakes.string()) + ":/usr/bin:/bin setsid env --default-signal=INT /bin/sh " + shellQuote(tool()) +
        " png T.gnu </dev/null >/dev/null 2>&1 & pid=$!; n=0; until [ -e " + shellQuote(started.string()) +
        " ] || [ $n -ge 400 ]; do sleep 0.05; n=$((n + 1)); done; /bin/kill -s " + signal + " -- -$pid; wait $pid; echo $? > " +
        shellQuote((s.root / "status").string());
    std::system(("sh -c " + shellQuote(command)).c_str());
    EXPECT_EQ(readFile(s.root / "status"), std::to_string(status) + "\n");
    EXPECT_TRUE(fs::is_empty(temporary)) << "the tool's temporary folder is left";
    EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.dat", "T.gnu"})) << "no picture, whole or partial";
  }
}

// ---------------------------------------------------------------- gnuplot refuses the script

TEST(Draw, AnErrorInTheUsersLinesNamesTheirFileAndLeavesNoPicture) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    Scratch s;
    putCase(s, "Caso", "set key nowhere");
    const std::string picture = std::string("T.") + format;
    s.put(picture, "an older picture");
    const DrawRun run = drawIn(s, std::string(format) + " T.gnu");
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.errors.find("\"T.gnu\" line 3: "), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("/tmp"), std::string::npos) << "no temporary path: " << run.errors;
    EXPECT_NE(run.errors.find("zandovir-draw: gnuplot could not draw T.gnu; " + picture + " was not written\n"),
              std::string::npos) << run.errors;
    EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.dat", "T.gnu"})) << "no picture, old or partial";
  }
}

TEST(Draw, AScriptGivenWithAFolderIsNamedSoAndDrawnBesideItself) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  fs::create_directories(s.dir / "plots");
  s.put("T.dat", kTable);
  std::string script = runScript("Caso");
  s.put("plots/T.gnu", script);
  DrawRun run = drawIn(s, "png plots/T.gnu");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(s.has("plots/T.png"));
  EXPECT_FALSE(s.has("T.png"));
  script.replace(script.find("set grid"), 8, "set grod");
  s.put("plots/T.gnu", script);
  run = drawIn(s, "png plots/T.gnu");
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_NE(run.errors.find("\"plots/T.gnu\" line 4: "), std::string::npos) << run.errors;
  EXPECT_FALSE(s.has("plots/T.png")) << "the first run's picture is not this run's";
}

TEST(Draw, UserLinesThatPlotNothingAreRefusedWhereTheScriptEnds) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  const std::string six = "set grid\r\n\r\n\r\n\r\n\r\n\r\n";
  struct {
    std::string script;
    std::string message;
  } const cases[] = {
      {six + "set title 'Caso" + std::string(108, ' ') + "\r\nreplot\r\n", "\"T.gnu\" line 8: no previous plot"},
      {six,                                                                "\"T.gnu\", after its last line: no previous plot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Scratch s;
    s.put("T.gnu", c.script);
    const DrawRun run = drawIn(s, "png T.gnu");
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("/tmp"), std::string::npos) << run.errors;
    EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.gnu"}));
  }
}

TEST(Draw, AGnuplotThatLeavesBeforeDrawingIsNoSuccess) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  std::string script = runScript("Caso");
  script.replace(script.find("set grid"), 8, "exit gnuplot");
  putCase(s, "Caso");
  s.put("T.gnu", script);
  const DrawRun run = drawIn(s, "png T.gnu");
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_NE(run.errors.find("T.png was not written"), std::string::npos) << run.errors;
  EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.dat", "T.gnu"}));
}

TEST(Draw, AScriptThatCannotBeReadIsItsOwnStatus) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  Scratch s;
  s.put("T.png", "an older picture");
  const DrawRun run = drawIn(s, "png T.gnu");
  EXPECT_EQ(run.status, 4) << run.errors;
  EXPECT_EQ(run.errors, "zandovir-draw: T.gnu cannot be read\n");
  EXPECT_FALSE(s.has("T.png"));
}

// ---------------------------------------------------------------- nothing can be drawn

// Each of these ends with one line and status 2 before any file is touched, in the
// check and in the drawing alike.
struct Refusal {
  const char* name;
  const char* format;
  const char* gnuplot;  // "missing", "real", or the terminals a stand-in gnuplot names
  const char* line;     // the start of the one line
};

const Refusal kRefusals[] = {
    {"UnknownFormat",    "gif", "real",                   "zandovir-draw: unknown picture format 'gif': png, svg or pdf"},
    {"EmptyFormat",      "''",  "real",                   "zandovir-draw: unknown picture format '': png, svg or pdf"},
    {"NoGnuplot",        "png", "missing",                "zandovir-draw: gnuplot is not installed"},
    {"NoPdfTerminal",    "pdf", " dumb png svg unknown ", "zandovir-draw: this gnuplot has no pdfcairo terminal"},
    {"NoSvgTerminal",    "svg", " dumb png unknown ",     "zandovir-draw: this gnuplot has no svg terminal"},
    {"NoPngTerminal",    "png", " dumb svg unknown ",     "zandovir-draw: this gnuplot has no png terminal"},
};

class DrawRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DrawRefusals, SayOneLineAndTouchNothing) {
  const Refusal& c = GetParam();
  if (std::string(c.gnuplot) == "real" && !haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  Scratch s;
  putCase(s, "Caso");
  s.put("T.png", "an older picture");
  std::string settings;
  if (std::string(c.gnuplot) == "missing") {
    // Only the shell's builtins are left: the check needs nothing else.
    settings = "PATH=" + shellQuote((s.root / "nothing").string());
  } else if (std::string(c.gnuplot) != "real") {
    const fs::path fakes = s.root / "fakes";
    fs::create_directories(fakes);
    writeFile(fakes / "gnuplot", std::string("#!/bin/sh\necho '") + c.gnuplot + "' >&2\n");
    fs::permissions(fakes / "gnuplot", fs::perms::owner_all);
    settings = "PATH=" + shellQuote(fakes.string()) + ":/usr/bin:/bin";
  }
  for (const std::string& arguments : {std::string("--check ") + c.format, std::string(c.format) + " T.gnu"}) {
    SCOPED_TRACE(arguments);
    const DrawRun run = drawIn(s, arguments, settings);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.errors.rfind(c.line, 0), 0u) << run.errors;
    EXPECT_EQ(linesOf(run.errors), 1u) << run.errors;
    EXPECT_EQ(namesIn(s.dir), (std::set<std::string>{"T.dat", "T.gnu", "T.png"}));
    EXPECT_EQ(s.get("T.png"), "an older picture");
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, DrawRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(Draw, WrongArgumentsAreAUsageLine) {
  for (const char* arguments : {"", "png", "png T.gnu u.gnu", "--check", "--check png T.gnu"}) {
    SCOPED_TRACE(arguments);
    Scratch s;
    const DrawRun run = drawIn(s, arguments);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.errors.rfind("zandovir-draw: usage: zandovir-draw FORMAT SCRIPT", 0), 0u) << run.errors;
    EXPECT_EQ(linesOf(run.errors), 1u) << run.errors;
  }
}

TEST(Draw, TheCheckOfAFormatThisGnuplotHasIsSilent) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    Scratch s;
    const DrawRun run = drawIn(s, std::string("--check ") + format);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(namesIn(s.dir).empty());
  }
}

// Which terminal and size each format asks of gnuplot, and that only the last
// replot goes into the picture: a stand-in gnuplot logs the commands it is given
// and writes the picture's name as its content.
struct TerminalCase {
  const char* name;
  const char* format;
  const char* terminals;
  const char* terminal;  // the command that picks the terminal
};

const TerminalCase kTerminals[] = {
    {"PngWithCairo",    "png", " dumb png pngcairo svg unknown ", "set terminal pngcairo size 800,600"},
    {"PngWithoutCairo", "png", " dumb png svg unknown ",          "set terminal png size 800,600"},
    {"Svg",             "svg", " dumb svg unknown ",              "set terminal svg size 800,600"},
    {"Pdf",             "pdf", " dumb pdfcairo unknown ",         "set terminal pdfcairo size 16cm,12cm"},
};

class DrawTerminals : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(DrawTerminals, PickTheFormatsTerminalAndDrawTheLastReplotOnly) {
  const TerminalCase& c = GetParam();
  Scratch s;
  putCase(s, "Caso");
  const fs::path fakes = s.root / "fakes";
  fs::create_directories(fakes);
  const std::string log = shellQuote((s.root / "gnuplot.log").string());
  writeFile(fakes / "gnuplot", std::string("#!/bin/sh\nif [ \"$1\" = -e ]; then echo '") + c.terminals +
                                   "' >&2; exit 0; fi\ncat \"$1\" >> " + log +
                                   "\nout=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\" \"$1\" | tail -n 1)\n"
                                   "echo picture > \"$out\"\n");
  fs::permissions(fakes / "gnuplot", fs::perms::owner_all);
  const DrawRun run = drawIn(s, std::string(c.format) + " T.gnu", "PATH=" + shellQuote(fakes.string()) + ":/usr/bin:/bin");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(s.get(std::string("T.") + c.format), "picture\n");
  const std::string commands = readFile(s.root / "gnuplot.log");
  const std::size_t silent = commands.find("set output '/dev/null'");
  const std::size_t load = commands.find("load '");
  const std::size_t terminal = commands.find(std::string(c.terminal) + "\n");
  const std::size_t output = commands.find("set output '", terminal == std::string::npos ? 0 : terminal);
  const std::size_t replot = commands.find("replot\n");
  ASSERT_NE(silent, std::string::npos) << commands;
  EXPECT_LT(silent, load) << commands;
  EXPECT_LT(load, terminal) << commands;
  EXPECT_LT(terminal, output) << commands;
  EXPECT_LT(output, replot) << commands;
  EXPECT_EQ(countOf(commands, "replot"), 1u) << commands;
  EXPECT_NE(commands.find("unset output", replot), std::string::npos) << "the picture is closed: " << commands;
  EXPECT_NE(commands.find("set encoding utf8"), std::string::npos) << commands;
}

INSTANTIATE_TEST_SUITE_P(Terminals, DrawTerminals, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zandovir::test
