// The terminal shell of the Linux program, on a pseudo-terminal: the failure box
// waits for one Enter and the program ends on it, a normal run shows its status.
#include <gtest/gtest.h>

#include <string>

#include "support/case_folder.h"

namespace zandovir::platform {
namespace {

using namespace ::zandovir::test;

TEST(Terminal, TheBoxWaitsForOneEnterAndNothingMore) {
  Scratch s;  // no dados.ent: the first read meets the end of the file
  putScripts(s);
  // One Enter, no more: the program must end on it (the input stays open).
  const RunResult r = runInTerminal(s, programBinary(), {{"[OK]", "\r"}});
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string& shown = r.output;
  const std::size_t box = shown.find("run-time error");
  const std::size_t text = shown.find("F6501: READ() - dados.ent was missing and has been created empty");
  const std::size_t ok = shown.find("[OK] (press Enter)");
  ASSERT_NE(box, std::string::npos) << shown;
  EXPECT_LT(box, text) << shown;
  EXPECT_LT(text, ok) << shown;
  EXPECT_NE(ok, std::string::npos) << shown;
  EXPECT_EQ(shown.find("Exit Window?"), std::string::npos) << "no question whose answers do the same: " << shown;
  EXPECT_EQ(shown.find("Program Terminated"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ZANDOVIR"), std::string::npos) << "the terminal's title: " << shown;
}

TEST(Terminal, TheBoxIsTheLastThingShown) {
  Scratch s;
  putScripts(s);
  const RunResult r = runInTerminal(s, programBinary(), {{"[OK]", "\r"}});
  EXPECT_EQ(r.status, 1) << r.output;
  const std::size_t ok = r.output.find("[OK] (press Enter) ");
  ASSERT_NE(ok, std::string::npos) << r.output;
  // After the box only the Enter's echo and the terminal title coming back.
  EXPECT_EQ(r.output.find_first_not_of("\r\n", ok + 19), r.output.find("\033[23;0t", ok)) << r.output;
}

TEST(Terminal, ANormalRunShowsRunningThenFinished) {
  Scratch s;
  s.put("dados.ent", dataFile("5", "1", "0", "100", "45", "10"));
  putScripts(s);
  const RunResult r = runInTerminal(s, programBinary(), {});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::size_t running = r.output.find("Running");
  const std::size_t finished = r.output.find("Finished");
  ASSERT_NE(running, std::string::npos) << r.output;
  EXPECT_LT(running, finished) << r.output;
  EXPECT_EQ(r.output.find("Exit Window"), std::string::npos) << "no prompt at the end of a normal run";
}

}  // namespace
}  // namespace zandovir::platform
