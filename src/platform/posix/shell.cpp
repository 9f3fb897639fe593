// The text-window shell on a terminal: the caption is the terminal's title, the
// status line and the failure reports go to standard error. The box's [OK] and the
// exit prompt appear only where a person can see and answer them: on standard
// input and standard error when both are terminals, else on the controlling
// terminal (/dev/tty) when standard input is one, so that `2>err.txt` still shows
// them. Where nobody can answer, the program does not wait.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/terminal_title.h"

namespace zandovir::platform {
namespace {

void writeAll(int descriptor, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t count = write(descriptor, text, length);
    if (count <= 0) return;
    text += count;
    length -= static_cast<std::size_t>(count);
  }
}

void writeText(int descriptor, const char* text) { writeAll(descriptor, text, std::strlen(text)); }

// A run for scripts leaves the terminal alone (setBatchMode).
bool gBatch = false;

// Where the boxes are shown and answered; `own` when the descriptor is ours to close.
struct Conversation {
  int input = -1;
  int output = -1;
  bool own = false;
};

// The person at the terminal, if any (see the head of this file).
Conversation openConversation() {
  Conversation conversation;
  if (gBatch || !isatty(STDIN_FILENO)) return conversation;
  if (isatty(STDERR_FILENO)) {
    conversation.input = STDIN_FILENO;
    conversation.output = STDERR_FILENO;
    return conversation;
  }
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return conversation;
  conversation.input = terminal;
  conversation.output = terminal;
  conversation.own = true;
  return conversation;
}

void closeConversation(const Conversation& conversation) {
  if (conversation.own) close(conversation.input);
}

// Reads one line; returns its first non-blank character, '\n' for an empty line,
// or 0 at the end of the input.
int readAnswer(int descriptor) {
  int first = 0;
  bool any = false;
  for (;;) {
    char byte = 0;
    const ssize_t count = read(descriptor, &byte, 1);
    if (count <= 0) return any ? (first != 0 ? first : '\n') : 0;
    any = true;
    if (byte == '\n' || byte == '\r') return first != 0 ? first : '\n';
    if (first == 0 && byte != ' ' && byte != '\t') first = static_cast<unsigned char>(byte);
  }
}

// The box: its caption on a line of its own, without the trailing blank, then the
// text, CR LF shown as one line break.
void writeBox(int descriptor, const char* caption, const char* text) {
  std::size_t captionLength = std::strlen(caption);
  while (captionLength > 0 && caption[captionLength - 1] == ' ') --captionLength;
  writeAll(descriptor, caption, captionLength);
  writeText(descriptor, "\n");
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\r' && p[1] == '\n') continue;
    writeAll(descriptor, p, 1);
  }
  writeText(descriptor, "\n");
}

// True once the terminal's own title is on its stack, until it comes back.
bool& titlePushed() {
  static bool pushed = false;
  return pushed;
}

}  // namespace

// xterm's window operations 22 (push the title) and 23 (pop it).
void restoreTerminalTitle() {
  if (!titlePushed()) return;
  titlePushed() = false;
  const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  writeText(terminal, "\033[23;0t");
  close(terminal);
}

void setBatchMode(bool batch) { gBatch = batch; }

bool textIsUtf8() {
  static const bool utf8 = [] {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const char* codeset = nl_langinfo(CODESET);
    const bool isUtf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    std::setlocale(LC_CTYPE, "C");  // the run's own conversions stay those of the C locale
    return isUtf8;
  }();
  return utf8;
}

bool setCaption(const char* text) {
  if (gBatch) return false;
  // Only the controlling terminal gets the title escape, never a pipe or a file.
  const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  if (!titlePushed()) {
    writeText(terminal, "\033[22;0t");  // keep the terminal's own title on its stack
    titlePushed() = true;
    std::atexit(restoreTerminalTitle);
  }
  writeText(terminal, "\033]0;");
  writeText(terminal, text);
  writeText(terminal, "\007");
  close(terminal);
  return true;
}

void setStatus(const char* text) {
  if (gBatch || !isatty(STDERR_FILENO)) return;
  writeText(STDERR_FILENO, text);
  writeText(STDERR_FILENO, "\n");
}

void showNotice(const char* text) {
  writeText(STDERR_FILENO, programName());
  writeText(STDERR_FILENO, ": ");
  writeText(STDERR_FILENO, text);
  writeText(STDERR_FILENO, "\n");
}

void showFailureBox(const char* caption, const char* text) {
  // The report always reaches standard error, a file there included.
  writeBox(STDERR_FILENO, caption, text);
  const Conversation conversation = openConversation();
  if (conversation.output < 0) return;
  if (conversation.output != STDERR_FILENO) writeBox(conversation.output, caption, text);
  writeText(conversation.output, "[OK] (press Enter) ");
  readAnswer(conversation.input);
  closeConversation(conversation);
}

void exitPrompt(const char* caption, const char* text) {
  const Conversation conversation = openConversation();
  if (conversation.output < 0) return;
  writeText(conversation.output, caption);
  writeText(conversation.output, "\n");
  writeText(conversation.output, text);
  writeText(conversation.output, " [y/N] (y and Enter: Yes; Enter: No) ");
  const int answer = readAnswer(conversation.input);
  // Yes closes the window; No keeps it open until the user closes it, and a
  // terminal stays open by itself: either way the program ends now, and what it
  // showed stays on the screen.
  if (answer != 'y' && answer != 'Y' && answer != 0) {
    writeText(conversation.output, "No: the messages above stay on the terminal.\n");
  }
  closeConversation(conversation);
}

// A terminal has no window to keep or close: the mode is only checked.
bool requestExitMode(int mode) { return mode >= 1 && mode <= 3; }

const char* programName() {
  static char name[256] = "zandovir";
  static bool known = false;
  if (!known) {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
      path[length] = '\0';
      const char* base = std::strrchr(path, '/');
      base = base != nullptr ? base + 1 : path;
      std::snprintf(name, sizeof name, "%.200s", base);
      if (char* dot = std::strrchr(name, '.'); dot != nullptr && dot != name) *dot = '\0';
    }
    known = true;
  }
  return name;
}

void terminateProcess(int code) {
  restoreTerminalTitle();
  _exit(code);
}

}  // namespace zandovir::platform
