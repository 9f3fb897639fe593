// The terminal shell of the Linux program, on a pseudo-terminal: the failure box
// waits for OK, the exit prompt defaults to No, a normal run shows its status.
#include <gtest/gtest.h>

#include <string>

#include "support/case_folder.h"

namespace zandovir::platform {
namespace {

using namespace ::zandovir::test;

TEST(Terminal, TheBoxWaitsForOkThenTheExitPromptDefaultsToNo) {
  Scratch s;  // no dados.ent: the first read meets the end of the file
  putScripts(s);
  // Two Enters, no more: the program must end on them (the input stays open).
  const RunResult r = runInTerminal(s, programBinary(), {{"[OK]", "\r"}, {"[y/N]", "\r"}});
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string& shown = r.output;
  const std::size_t box = shown.find("run-time error");
  const std::size_t text = shown.find("F6501: READ() - dados.ent was missing and has been created empty");
  const std::size_t ok = shown.find("[OK]");
  const std::size_t caption = shown.find("zandovir", ok == std::string::npos ? 0 : ok);
  const std::size_t prompt = shown.find("Program Terminated with exit code 1");
  const std::size_t question = shown.find("Exit Window? [y/N]");
  const std::size_t open = shown.find("No: the messages above stay on the terminal");
  ASSERT_NE(box, std::string::npos) << shown;
  EXPECT_LT(box, text) << shown;
  EXPECT_LT(text, ok) << shown;
  EXPECT_LT(ok, caption) << shown;
  EXPECT_LT(caption, prompt) << shown;
  EXPECT_LT(prompt, question) << shown;
  EXPECT_LT(question, open) << "Enter answers No: " << shown;
  EXPECT_NE(shown.find("ZANDOVIR"), std::string::npos) << "the terminal's title: " << shown;
}

TEST(Terminal, YesClosesAtOnce) {
  Scratch s;
  putScripts(s);
  const RunResult r = runInTerminal(s, programBinary(), {{"[OK]", "\r"}, {"[y/N]", "y\r"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Exit Window? [y/N]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("No: the messages above stay on the terminal"), std::string::npos) << r.output;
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
