// The example's plot scripts give every picture axis labels with units and the
// accents of code page 1252 (their bytes), drawn as those characters in every
// picture format and in either locale; never as the two characters a UTF-8 reading
// of a code page 1252 byte, or a second conversion, would make ("Ã", U+FFFD).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_folder.h"

namespace zandovir::test {
namespace {

// Each script's labels as the picture shows them, in UTF-8.
struct Labels {
  const char* field;
  std::vector<std::string> texts;
};

const Labels kLabels[] = {
    {"T", {"x (m)", "temperatura (\u00B0C)", "anal\u00EDtico", "num\u00E9rico"}},
    {"u", {"x (m)", "deslocamento (m)", "anal\u00EDtico", "num\u00E9rico"}},
    {"e", {"x (m)", "deforma\u00E7\u00E3o (m/m)", "anal\u00EDtico", "num\u00E9rico"}},
    {"s", {"x (m)", "tens\u00E3o (Pa)", "anal\u00EDtico", "num\u00E9rico"}},
};

const char* const kLocales[] = {"C", "C.UTF-8"};

bool haveGnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

// The example run in `locale` with pictures of `format`; the case folder's files.
void runExample(const Scratch& s, const char* locale, const char* format) {
  s.putAllOf(sourceFolder() / "examples");
  const RunResult r = s.run(programBinary(), std::string("--batch --plots ") + format,
                            std::string("LC_ALL=") + locale);
  ASSERT_EQ(r.status, 0) << r.errors;
}

TEST(ExamplePictures, SvgLabelsHoldTheirAccents) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    Scratch s;
    runExample(s, locale, "svg");
    for (const Labels& labels : kLabels) {
      const std::string picture = s.get(std::string(labels.field) + ".svg");
      ASSERT_FALSE(picture.empty()) << labels.field;
      for (const std::string& text : labels.texts) {
        EXPECT_NE(picture.find(">" + text + "<"), std::string::npos) << labels.field << ": " << text;
      }
      EXPECT_EQ(picture.find("\u00C3"), std::string::npos) << labels.field << ": a byte read twice";
      EXPECT_EQ(picture.find("\uFFFD"), std::string::npos) << labels.field << ": a byte not read";
    }
  }
}

// The characters a PDF's fonts map their glyphs to (ToUnicode), as lower-case hex
// code points, one a line.
std::string mappedCharacters(const fs::path& pdf) {
  const fs::path out = pdf.parent_path() / "mapped.txt";
  const std::string program =
      "import re, sys, zlib\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "for stream in re.findall(rb'stream\\r?\\n(.*?)endstream', data, re.S):\n"
      "    try: text = zlib.decompress(stream).decode('latin-1')\n"
      "    except zlib.error: continue\n"
      "    for code in re.findall(r'<[0-9a-fA-F]+>\\s*<([0-9a-fA-F]{4})>', text): print(code.lower())\n";
  const std::string command = "python3 -c " + shellQuote(program) + " " + shellQuote(pdf.string()) + " > " +
                              shellQuote(out.string());
  if (std::system(("sh -c " + shellQuote(command)).c_str()) != 0) return "";
  return readFile(out);
}

TEST(ExamplePictures, PdfFontsMapTheAccentedLetters) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    Scratch s;
    runExample(s, locale, "pdf");
    // temperatura (°C), deformação, tensão; analítico, numérico in every one.
    const std::vector<std::pair<const char*, std::vector<const char*>>> letters = {
        {"T", {"00b0", "00ed", "00e9"}},
        {"u", {"00ed", "00e9"}},
        {"e", {"00e7", "00e3", "00ed", "00e9"}},
        {"s", {"00e3", "00ed", "00e9"}},
    };
    for (const auto& [field, codes] : letters) {
      const std::string mapped = mappedCharacters(s.dir / (std::string(field) + ".pdf"));
      ASSERT_FALSE(mapped.empty()) << field << ".pdf maps no glyph";
      for (const char* code : codes) {
        EXPECT_NE(mapped.find(std::string(code) + "\n"), std::string::npos) << field << ": U+" << code;
      }
      EXPECT_EQ(mapped.find("00c3\n"), std::string::npos) << field << ": a byte read twice";
    }
  }
}

TEST(ExamplePictures, PngPicturesAreDrawnInEitherLocale) {
  if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    Scratch s;
    runExample(s, locale, "png");
    for (const Labels& labels : kLabels) {
      EXPECT_EQ(s.get(std::string(labels.field) + ".png").substr(0, 8), "\x89PNG\r\n\x1a\n") << labels.field;
    }
  }
}

}  // namespace
}  // namespace zandovir::test
