#include "run/arguments.h"

#include <cassert>
#include <cstring>

namespace zandovir {

ArgumentVerdict judgeArguments(int count, const char* const* words) {
  assert(count >= 0 && (count == 0 || words != nullptr));
  ArgumentVerdict verdict;
  for (int i = 0; i < count; ++i) {
    const char* word = words[i];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
      verdict.action = ArgumentAction::help;
    } else if (std::strcmp(word, "--version") == 0) {
      if (verdict.action != ArgumentAction::help) verdict.action = ArgumentAction::version;
    } else {
      return ArgumentVerdict{ArgumentAction::refuse, word};
    }
  }
  return verdict;
}

const char* helpText() {
  return "Usage: zandovir [--help | --version]\n"
         "Solves the steady thermoelastic bar of the case in the current folder by finite\n"
         "differences and in closed form. One run: \"notepad dados.ent\" to edit the ten\n"
         "values, then the report saida.txt and the tables T.dat, u.dat, e.dat, s.dat,\n"
         "each plot script (T.gnu, u.gnu, e.gnu, s.gnu) given the case as its title and\n"
         "shown by \"wgnuplot\", and last \"notepad saida.txt\".\n"
         "A new case starts as a copy of the example in share/zandovir/examples of the\n"
         "installation (/usr/share/zandovir/examples from the Debian package).\n"
         "Exit status: 0 after a run, 1 after a failure report, 2 for a wrong argument.\n"
         "More in zandovir(1).\n";
}

const char* versionText() { return "zandovir " ZANDOVIR_VERSION "\n"; }

}  // namespace zandovir
