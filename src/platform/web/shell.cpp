// The shell of the web platform: no terminal and no window. Every run behaves as a
// run for scripts: notices and failure boxes go to standard error, which the host
// collects; there is no caption, status line or exit prompt to show.
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/terminal_box.h"
#include "platform/web/host.h"

namespace zandovir::platform {
namespace {

void writeAll(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t count = write(STDERR_FILENO, text, length);
    if (count <= 0) return;
    text += count;
    length -= static_cast<std::size_t>(count);
  }
}

void writeText(const char* text) { writeAll(text, std::strlen(text)); }

}  // namespace

void setBatchMode(bool) {}

bool textIsUtf8() { return web::hostSettings().utf8; }

bool setCaption(const char*) { return false; }

void setStatus(const char*) {}

void showNotice(const char* text) {
  writeText(programName());
  writeText(": ");
  writeText(text);
  writeText("\n");
}

// Every run here is a run for scripts: no progress line, no notices repeated (the
// page shows them beside their lines).
void showProgress(const char*) {}
void repeatNotices() {}

// The box as a terminal shows it (terminal_box.h).
void showFailureBox(const char* caption, const char* text) {
  char box[4096];
  writeAll(box, formatTerminalBox(caption, text, box, sizeof box));
}

// Nobody answers a prompt on the web; the run ends at once.
void exitPrompt(const char*, const char*) {}

bool requestExitMode(int mode) { return mode >= 1 && mode <= 3; }

const char* programName() { return web::hostSettings().programName; }

void terminateProcess(int code) {
  web::handOverToHost();
  _exit(code);
}

}  // namespace zandovir::platform
