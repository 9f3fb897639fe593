// The program as users get it, with the system clock replaced underneath it by a
// preloaded stand-in: the labels come from the real clock call, in local time, and
// only a clock that reports a failure gives the labels of an unknown time.
#include <gtest/gtest.h>

#include <string>

#include "support/case_folder.h"

namespace zandovir::e2e {
namespace {

using namespace ::zandovir::test;

struct ClockCase {
  const char* name;
  const char* seconds;  // since 1970 UTC, or "fails"
  const char* zone;     // TZ
  const char* date;     // the date label as the report's second line shows it
  const char* time;     // the report's third line
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class Clock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Clock, GivesTheLabelsOfTheReportHeader) {
  const ClockCase& c = GetParam();
  Scratch s;
  s.put("dados.ent", "3\r\n1.0\r\n0\r\n100\r\n45\r\n0\r\n1.2E-5\r\n2.1e11\r\n1.0E-4\r\n'Caso'\r\n");
  // The stand-in is no AddressSanitizer runtime, yet it must come first.
  const std::string prefix = std::string("ZANDOVIR_CLOCK_SECONDS=") + c.seconds + " TZ=" + shellQuote(c.zone) +
                             " LD_PRELOAD=" + shellQuote(ZANDOVIR_CLOCK_SHIM) +
                             " ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\"";
  putScripts(s);
  const RunResult r = s.run(programBinary(), "", prefix);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string report = s.get("saida.txt");
  const std::size_t second = report.find("\r\n") + 2;
  const std::size_t third = report.find("\r\n", second) + 2;
  const std::size_t fourth = report.find("\r\n", third);
  const std::string dateLine = report.substr(second, report.find("\r\n", second) - second);
  EXPECT_EQ(dateLine.substr(0, 23 + std::string(c.date).size()), std::string("     Caso e Dia = Caso ") + c.date);
  EXPECT_EQ(report.substr(third, fourth - third), std::string("     Hora = ") + c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, Clock,
    ::testing::Values(
        // time() answers -1 for this instant as for a failure; it is a valid time.
        ClockCase{"LastSecondOf1969", "-1", "UTC0", "(31/12/1969)", "23:59:59"},
        ClockCase{"LastSecondOf1969ThreeHoursWest", "-1", "<-03>3", "(31/12/1969)", "20:59:59"},
        ClockCase{"Epoch", "0", "UTC0", "(1/1/1970)  ", "0:0:0   "},
        ClockCase{"March2024", "1709629623", "UTC0", "(5/3/2024)  ", "9:7:3   "},
        ClockCase{"ClockFails", "fails", "UTC0", "(-2/-2/-214)", "-2:-2:-2"}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandovir::e2e
