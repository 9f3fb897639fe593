// What the web platform shares between its files: the host's settings for one run
// (the JavaScript side sets them before main starts) and the hand-over of what the
// run leaves behind. Internal to src/platform/web.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zandovir::platform::web {

// The settings the host gave for this run.
struct HostSettings {
  bool clockAvailable = false;
  ClockReading clock{};
  bool utf8 = false;                        // the user's text is UTF-8
  SysError folderError = SysError::none;    // what changing to the -C folder meets
  char programName[64] = "zandovir";
};
HostSettings& hostSettings();

// Hands every file of the case folder and the launches to the host; called once,
// as the process ends by any route. Nothing after it may change a file.
void handOverToHost();

// Records one command line the run would have given the command interpreter.
void recordLaunch(const char* commandLine);

}  // namespace zandovir::platform::web
