// No command interpreter on the web: a command line is recorded for the host (the
// page turns the editor and the viewers into its own actions) and does not run.
#include "platform/platform.h"
#include "platform/web/host.h"

namespace zandovir::platform {

// 127, the status of a command that is not there: nothing is run and no tool is
// found.
int runInterpreter(const char* commandLine) {
  web::recordLaunch(commandLine);
  return 127;
}

}  // namespace zandovir::platform
