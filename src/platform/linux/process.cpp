// The process's guard on Linux: standard descriptors, the file-size signal and
// the interruptions that must not cost the run the bytes it has produced.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/linux/terminal_title.h"

namespace zandovir::platform {
namespace {

WriteOutHandler gWriteOut = nullptr;

constexpr int kInterruptions[] = {SIGHUP, SIGINT, SIGTERM};

// Writes out the run's files, then ends the process by the same signal, so that
// the parent sees the status it expects (130 for Ctrl-C in a shell, and so on).
// The disposition is already the default (SA_RESETHAND) and the signal is blocked
// while this runs: raised again it stays pending until it is unblocked, and then
// ends the process at once.
void onInterruption(int number) {
  if (gWriteOut != nullptr) gWriteOut();
  restoreTerminalTitle();
  raise(number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + number);  // not reached: the signal has ended the process
}

// Catches an interruption unless it was ignored when the program started: a run
// under nohup, or a background job of a shell without job control, keeps ignoring it.
void catchInterruption(int number) {
  struct sigaction current {};
  if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = onInterruption;
  action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a wait for a viewer ends at once
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second interruption waits until the first has ended
  // the process.
  for (int other : kInterruptions) sigaddset(&action.sa_mask, other);
  sigaction(number, &action, nullptr);
}

bool isClosed(int descriptor) { return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

// Opens descriptors 0, 1 and 2 where they are closed. Otherwise the next file the
// run opens would take the lowest free one, and a failure report written to
// standard error would land in dados.ent or saida.txt. open() and pipe() return the
// lowest free descriptors, and those below the one being filled are open already.
void openStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!isClosed(descriptor)) continue;
    if (open("/dev/null", O_RDWR | O_NOCTTY) >= 0) continue;
    // No null device (a bare chroot): a pipe holds the place just as well; any end
    // above the standard three is closed again.
    int ends[2];
    if (pipe(ends) != 0) return;
    for (int end : ends) {
      if (end > 2) close(end);
    }
  }
}

}  // namespace

void guardProcess(WriteOutHandler writeOut) {
  openStandardDescriptors();
  // Past a file-size limit (ulimit -f) the write then fails with EFBIG and the run
  // gives its report, where the signal's default would end it without a word.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  gWriteOut = writeOut;
  for (int number : kInterruptions) catchInterruption(number);
}

}  // namespace zandovir::platform
