// Runs from scripts: --batch beside an interactive run, -C, and --plots with the
// real gnuplot and the drawing tool beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/case_folder.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

// The fixed-clock program reads these six numbers as year, month, day, hour, minute and second, so
// the pictures' titles carry the date label 15/11/2024, as checked further down.
const char kClock[] = "2024 11 15 14 35 42";
const fs::path kHeatedBar = sourceFolder() / "tests/e2e/fixtures/heated_bar";

bool haveGnuplot() { return shellSucceeds("command -v gnuplot >/dev/null"); }

// Counts overlapping matches, because each search resumes one past the last hit: "aa" occurs 3
// times in "aaaa". An empty part matches at every position, giving text.size() + 1.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(Batch, WritesTheFilesOfAnInteractiveRunAndLaunchesNothing) {
  Scratch interactive;
  interactive.putAllOf(kHeatedBar / "input");
  // The interactive run is kept only as a reference: its file set and its launches are compared
  // with the batch run's.
  const RunResult shown = interactive.run(fixedClockBinary(), kClock);
  ASSERT_EQ(shown.status, 0) << shown.errors;
  Scratch batch;
  batch.putAllOf(kHeatedBar / "input");
  const RunResult quiet = batch.run(fixedClockBinary(), std::string(kClock) + " --batch");
  ASSERT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_EQ(quiet.launches, "") << "no editor, no viewer";
  EXPECT_EQ(quiet.errors, "");
  EXPECT_EQ(quiet.output, "");
  EXPECT_NE(shown.launches, "");
  // Batch mode changes what is launched and shown, never which files are written or their bytes.
  EXPECT_EQ(filesOf(batch), filesOf(interactive));
  EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected/saida.txt"), batch.get("saida.txt"));
}

TEST(Batch, AFailureGoesToStandardErrorWithStatusOne) {
  Scratch s;
  s.put("dados.ent", dataFile("11", "1", "0", "100", "0", "5"));
  putScripts(s);
  // The data given makes the computation divide by zero; with --batch the box goes to standard
  // error and no editor is opened.
  const RunResult r = s.run(programBinary(), "--batch");
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 is a prefix test, so lines that follow the box are allowed.
  EXPECT_EQ(r.errors.rfind("run-time error\nM6103: MATH\n- floating-point error: divide by zero\n", 0), 0u) << r.errors;
  EXPECT_EQ(r.launches, "");
}

TEST(Directory, TheRunWorksInTheFolderGiven) {
  Scratch s;
  const fs::path inner = s.dir / "bar one";
  fs::create_directories(inner);
  for (const auto& entry : fs::directory_iterator(kHeatedBar / "input")) {
    fs::copy_file(entry.path(), inner / entry.path().filename());
  }
  // Three spellings of the same option, each with a folder name holding a blank, so the shell
  // quoting reaches the program as one argument.
  for (const char* option : {"-C 'bar one'", "--directory='bar one'", "--directory 'bar one'"}) {
    SCOPED_TRACE(option);
    const RunResult r = s.run(fixedClockBinary(), std::string(kClock) + " --batch " + option);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected/T.dat"), readFile(inner / "T.dat"));
    EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected/saida.txt"), readFile(inner / "saida.txt"));
    // Each pass rewrites the files in the inner folder, so the starting folder must stay without a
    // report after all three spellings.
    EXPECT_FALSE(s.has("saida.txt")) << "nothing in the folder the program was started in";
  }
}

// --- Pictures -----------------------------------------------------------------

struct PictureCase {
  const char* format;
  const char* options;  // besides --plots FORMAT
};

// Lets gtest print a readable case in failure messages instead of raw bytes.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.format << " " << c.options; }

class Pictures : public ::testing::TestWithParam<PictureCase> {};

// One picture per table, titled with the case, and the run's own files as they are
// without pictures.
TEST_P(Pictures, OnePictureBesideEachScriptAndTheFilesUnchanged) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  const PictureCase& c = GetParam();
  Scratch s;
  s.putAllOf(kHeatedBar / "input");
  const RunResult r = s.run(fixedClockBinary(), std::string(kClock) + " " + c.options + " --plots " + c.format);
  ASSERT_EQ(r.status, 0) << r.errors;
  // Asking for pictures must leave the tables, scripts and report byte-identical to the fixture's
  // expected files.
  for (const char* name : {"saida.txt", "T.dat", "u.dat", "e.dat", "s.dat", "T.gnu", "u.gnu", "e.gnu", "s.gnu"}) {
    SCOPED_TRACE(name);
    EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected" / name), s.get(name));
  }
  const std::string format = c.format;
  for (const char* field : {"T", "u", "e", "s"}) {
    SCOPED_TRACE(field);
    const std::string name = std::string(field) + "." + format;
    ASSERT_TRUE(s.has(name));
    const std::string picture = s.get(name);
    if (format == "png") {
      // Checks the eight-byte PNG file signature, then exactly one IEND chunk, so the file holds
      // one image rather than several appended ones.
      EXPECT_EQ(picture.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
      EXPECT_EQ(occurrences(picture, "IEND"), 1u) << "exactly one image";
    } else if (format == "svg") {
      const fs::path file = s.dir / name;
      // The SVG is checked only for well-formed XML through Python's parser; the file path is
      // quoted for the shell.
      EXPECT_TRUE(shellSucceeds("python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' " +
                                shellQuote(file.string())))
          << "well-formed XML";
      EXPECT_NE(picture.find("Barra aquecida (15/11/2024)<"), std::string::npos) << "the title without its blanks";
      // A date label followed by two blanks would mean the title's padding reached the picture.
      EXPECT_EQ(picture.find("(15/11/2024)  "), std::string::npos);
    } else {
      EXPECT_EQ(picture.compare(0, 5, "%PDF-"), 0);
      // Page objects are written with different spacing by different PDF writers; the four endings
      // exclude "/Type /Pages", so a one-page file sums to 1.
      EXPECT_EQ(occurrences(picture, "/Type /Page\n") + occurrences(picture, "/Type /Page ") +
                    occurrences(picture, "/Type /Page>") + occurrences(picture, "/Type/Page/"),
                1u)
          << "one page";
    }
  }
  if (std::string(c.options).find("--batch") != std::string::npos) {
    EXPECT_EQ(r.launches, "");
  } else {
    // Without --batch the expected order is the data file in the editor, the four scripts in table
    // order, then the report.
    EXPECT_EQ(r.launches, "notepad dados.ent\nwgnuplot T.gnu\nwgnuplot u.gnu\nwgnuplot e.gnu\nwgnuplot s.gnu\n"
                          "notepad saida.txt\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Pictures,
                         ::testing::Values(PictureCase{"png", "--batch"}, PictureCase{"svg", "--batch"},
                                           PictureCase{"pdf", "--batch"}, PictureCase{"png", ""}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                           // Builds unique test names such as "pngBatch" and "pngShown"; png
                           // appears twice and only the options tell those cases apart.
                           return std::string(info.param.format) + (info.param.options[0] != '\0' ? "Batch" : "Shown");
                         });

TEST(Pictures, AnApostropheInTheTitleIsDrawnAsWritten) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  Scratch s;
  putScripts(s);
  s.put("dados.ent", dataFile("11", "1", "0", "100", "45", "10", "'d''agua'"));
  const RunResult r = s.run(programBinary(), "--batch --plots svg");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string picture = s.get("T.svg");
  EXPECT_TRUE(picture.find("d'agua (") != std::string::npos || picture.find("d&apos;agua (") != std::string::npos ||
              picture.find("d&#39;agua (") != std::string::npos)
      << picture.substr(0, 2000);
}

// An error in the user's six lines: the run completes its files, gnuplot's message
// names the user's script, and the status says a picture is missing.
TEST(Pictures, AnErrorInTheUsersLinesCompletesTheRunWithStatusThree) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  Scratch s;
  s.putAllOf(kHeatedBar / "input");
  s.put("u.gnu", "set xlabel 'x'\r\nset key nonsense\r\nset grid\r\nset ylabel 'u'\r\n"
                 "plot 'u.dat' using 1:2 with lines\r\npause mouse close\r\n");
  const RunResult r = s.run(fixedClockBinary(), std::string(kClock) + " --batch --plots png");
  // Status 3 means the run finished its files but at least one picture is missing.
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.errors.find("\"u.gnu\" line 2"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("1 of the 4 pictures could not be drawn"), std::string::npos) << r.errors;
  EXPECT_FALSE(s.has("u.png")) << "a picture asked for and missing is never left as if drawn";
  for (const char* name : {"T.png", "e.png", "s.png"}) EXPECT_TRUE(s.has(name)) << name;
  EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected/saida.txt"), s.get("saida.txt"));
  EXPECT_BYTES_EQ(readFile(kHeatedBar / "expected/s.dat"), s.get("s.dat"));
}

// Without gnuplot (or without the format's terminal) nothing is touched: one line,
// status 2, not even dados.ent is created.
TEST(Pictures, WithoutGnuplotNothingIsTouched) {
  Scratch s;
  // The PATH prefix hides gnuplot from the run; the check must happen before any file is written,
  // so the folder stays empty.
  const RunResult r = s.run(programBinary(), "--batch --plots png", "export PATH=/nonexistent;");
  EXPECT_EQ(r.status, 2) << r.errors;
  // Exactly one newline means the failure is a single line of text.
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_NE(r.errors.find("gnuplot"), std::string::npos) << r.errors;
  EXPECT_TRUE(fs::is_empty(s.dir));
}

}  // namespace
}  // namespace zandovir::e2e
