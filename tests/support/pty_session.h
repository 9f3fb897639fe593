// A command on a pseudo-terminal of its own, driven like a person at a keyboard:
// wait until a text appears on the screen, type, wait until the command ends.
// Every wait is for an event; the time limits only stop a test that would hang.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace zandovir::test {

struct PtySession {
  int master = -1;
  pid_t child = -1;
  std::string screen;  // everything the terminal was sent, typed echoes included
  int status = -1;     // exit status once ended; 128 + signal for a killed command
  bool ended = false;
};

// Starts `/bin/sh -c command` as a session leader whose controlling terminal is a
// new pseudo-terminal of rows x columns. False when no terminal could be had.
inline bool startOnTerminal(PtySession& session, const std::string& command, int rows = 24, int columns = 80) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return false;
  }
  const char* slaveName = ptsname(master);
  if (slaveName == nullptr) {
    close(master);
    return false;
  }
  const std::string slavePath = slaveName;
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master, TIOCSWINSZ, &size);
  const pid_t child = fork();
  if (child < 0) {
    close(master);
    return false;
  }
  if (child == 0) {
    setsid();
    const int slave = open(slavePath.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  session.master = master;
  session.child = child;
  return true;
}

// Reads what the terminal shows for at most `milliseconds`; false at the end of
// the output (every holder of the terminal has closed it).
inline bool readScreen(PtySession& session, int milliseconds) {
  struct pollfd ready {session.master, POLLIN, 0};
  const int events = poll(&ready, 1, milliseconds);
  if (events <= 0) return true;
  char buffer[4096];
  const ssize_t count = read(session.master, buffer, sizeof buffer);
  if (count > 0) {
    session.screen.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  return count < 0 && errno == EINTR;
}

// Waits until `text` shows at or after `from`; its position, or npos when the
// output ended or `seconds` passed first.
inline std::size_t waitForText(PtySession& session, const std::string& text, double seconds = 20,
                               std::size_t from = 0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const std::size_t at = session.screen.find(text, from);
    if (at != std::string::npos) return at;
    if (std::chrono::steady_clock::now() >= deadline) return std::string::npos;
    if (!readScreen(session, 100)) return session.screen.find(text, from);
  }
}

inline void typeText(PtySession& session, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(session.master, text.data() + done, text.size() - done);
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

// Waits until the command has ended, reading the rest of its output; after
// `seconds` it is killed (status 128 + 9) and false is returned.
inline bool waitForEnd(PtySession& session, double seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool inTime = true;
  while (!session.ended) {
    int status = 0;
    const pid_t waited = waitpid(session.child, &status, WNOHANG);
    if (waited == session.child) {
      session.ended = true;
      session.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      inTime = false;
      kill(-session.child, SIGKILL);
      kill(session.child, SIGKILL);
      waitpid(session.child, &status, 0);
      session.ended = true;
      session.status = 128 + SIGKILL;
      break;
    }
    // At the end of the output the command is on its way out; wait a little for it.
    if (!readScreen(session, 50)) usleep(10000);
  }
  // Whatever the terminal still holds.
  for (;;) {
    struct pollfd ready {session.master, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    char buffer[4096];
    const ssize_t count = read(session.master, buffer, sizeof buffer);
    if (count <= 0) break;
    session.screen.append(buffer, static_cast<std::size_t>(count));
  }
  return inTime;
}

// Ends the session: a command still running is killed with its process group.
inline void closeSession(PtySession& session) {
  if (session.child > 0 && !session.ended) {
    kill(-session.child, SIGKILL);
    kill(session.child, SIGKILL);
    int status = 0;
    waitpid(session.child, &status, 0);
    session.ended = true;
  }
  if (session.master >= 0) close(session.master);
  session.master = -1;
}

// A PtySession closed at the end of its scope.
struct ScopedPty {
  PtySession session;
  ScopedPty() = default;
  ScopedPty(const ScopedPty&) = delete;
  ScopedPty& operator=(const ScopedPty&) = delete;
  ~ScopedPty() { closeSession(session); }
};

}  // namespace zandovir::test
