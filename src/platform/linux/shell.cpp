// The text-window shell on a terminal: the caption is the terminal's title, the
// status line, the notices and the failure reports go to standard error. The box's
// [OK] appears only where a person can see and answer it: on standard input and
// standard error when both are terminals, else on the controlling terminal
// (/dev/tty) when standard input is one, so that `2>err.txt` still shows it. Where
// nobody can answer, the program does not wait. A terminal has no window to keep or
// close, so a failure costs one Enter and no exit question.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/linux/terminal_title.h"
#include "platform/terminal_box.h"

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

// The box as the terminal shows it (terminal_box.h), in one write.
void writeBox(int descriptor, const char* caption, const char* text) {
  char box[4096];
  writeAll(descriptor, box, formatTerminalBox(caption, text, box, sizeof box));
}

// The notices of the run, kept for the block that repeats them (repeatNotices):
// fixed storage, since the failure report may come when memory has run out.
constexpr int kKeptNotices = 16;
constexpr std::size_t kNoticeBytes = 640;
char gNotices[kKeptNotices][kNoticeBytes];
int gNoticeCount = 0;  // notices shown, those beyond kKeptNotices too
bool gRepeated = false;

void keepNotice(const char* text) {
  if (gNoticeCount < kKeptNotices) {
    std::snprintf(gNotices[gNoticeCount], kNoticeBytes, "%s", text);
  }
  ++gNoticeCount;
}

// True while a progress line stands on standard error, without its line break.
bool gProgressShown = false;

// Takes the progress line away, so that what comes next starts a clean line.
void eraseProgress() {
  if (!gProgressShown) return;
  writeText(STDERR_FILENO, "\r\033[K");
  gProgressShown = false;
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
  eraseProgress();
  writeText(STDERR_FILENO, text);
  writeText(STDERR_FILENO, "\n");
}

void showNotice(const char* text) {
  eraseProgress();
  keepNotice(text);
  writeText(STDERR_FILENO, programName());
  writeText(STDERR_FILENO, ": ");
  writeText(STDERR_FILENO, text);
  writeText(STDERR_FILENO, "\n");
}

void showProgress(const char* text) {
  if (gBatch || !isatty(STDERR_FILENO)) return;
  eraseProgress();
  if (text[0] == '\0') return;
  writeText(STDERR_FILENO, text);
  gProgressShown = true;
}

void repeatNotices() {
  if (gNoticeCount == 0 || gRepeated || !isatty(STDERR_FILENO)) return;
  gRepeated = true;
  eraseProgress();
  writeText(STDERR_FILENO, "\n");
  writeText(STDERR_FILENO, programName());
  writeText(STDERR_FILENO, gNoticeCount == 1 ? ": the notice of this run, once more:\n"
                                             : ": the notices of this run, once more:\n");
  const int kept = gNoticeCount < kKeptNotices ? gNoticeCount : kKeptNotices;
  for (int i = 0; i < kept; ++i) {
    writeText(STDERR_FILENO, "  ");
    writeText(STDERR_FILENO, gNotices[i]);
    writeText(STDERR_FILENO, "\n");
  }
  if (gNoticeCount > kept) writeText(STDERR_FILENO, "  (and more, shown above)\n");
  writeText(STDERR_FILENO, "\n");
}

void showFailureBox(const char* caption, const char* text) {
  eraseProgress();
  // The report always reaches standard error, a file there included.
  writeBox(STDERR_FILENO, caption, text);
  const Conversation conversation = openConversation();
  if (conversation.output < 0) return;
  if (conversation.output != STDERR_FILENO) writeBox(conversation.output, caption, text);
  writeText(conversation.output, "[OK] (press Enter) ");
  readAnswer(conversation.input);
  closeConversation(conversation);
}

// The box's Enter was the one answer: a terminal stays open by itself, and what the
// program showed stays on the screen.
void exitPrompt(const char*, const char*) {}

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
