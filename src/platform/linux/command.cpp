// The command interpreter on Linux: /bin/sh -c with the command line, waited for.
// The command sees the user's PATH followed by the folder of the notepad and
// wgnuplot adapters beside the program, so a user's own programs of those names
// win and a fresh install needs nothing on PATH.
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/linux/interrupted.h"

extern char** environ;

namespace zandovir::platform {
namespace {

// True when `folder` holds both adapters as programs this process may run.
bool holdsAdapters(const char* folder) {
  char path[PATH_MAX];
  for (const char* name : {"notepad", "wgnuplot"}) {
    if (std::snprintf(path, sizeof path, "%s/%s", folder, name) >= static_cast<int>(sizeof path)) return false;
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || access(path, X_OK) != 0) return false;
  }
  return true;
}

// Looks once for the adapters beside the running program: ../libexec/zandovir from
// an installed bin/, then libexec/zandovir, the build tree's own copy.
const char* findAdapters() {
  static char found[PATH_MAX] = "";
  static bool looked = false;
  if (looked) return found;
  looked = true;
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return found;
  program[length] = '\0';
  char* slash = std::strrchr(program, '/');
  if (slash == nullptr) return found;
  *slash = '\0';
  for (const char* relative : {"/../libexec/zandovir", "/libexec/zandovir"}) {
    char candidate[PATH_MAX];
    if (std::snprintf(candidate, sizeof candidate, "%s%s", program, relative) >= static_cast<int>(sizeof candidate)) {
      continue;
    }
    char canonical[PATH_MAX];
    // A folder whose name holds ':' cannot stand in PATH.
    if (realpath(candidate, canonical) != nullptr && std::strchr(canonical, ':') == nullptr &&
        holdsAdapters(canonical)) {
      std::memcpy(found, canonical, std::strlen(canonical) + 1);
      break;
    }
  }
  return found;
}

// The environment of a launched command: the program's own, with the adapters'
// folder appended to PATH (to the system's default path when PATH is unset).
struct CommandEnvironment {
  char** entries = environ;  // environ itself when there is nothing to append
  char* path = nullptr;      // the one entry of our own
  char** copy = nullptr;
};

// Falls back to environ unchanged when there is no storage for the copy.
CommandEnvironment buildCommandEnvironment(const char* adapters) {
  CommandEnvironment result;
  if (adapters[0] == '\0') return result;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t count = 0;
  std::size_t pathAt = kNone;
  for (; environ[count] != nullptr; ++count) {
    if (pathAt == kNone && std::strncmp(environ[count], "PATH=", 5) == 0) pathAt = count;
  }
  char defaultPath[512] = "/bin:/usr/bin";
  const std::size_t needed = confstr(_CS_PATH, nullptr, 0);
  if (needed > 0 && needed <= sizeof defaultPath) confstr(_CS_PATH, defaultPath, sizeof defaultPath);
  const char* userPath = pathAt != kNone ? environ[pathAt] + 5 : defaultPath;
  const std::size_t pathLength = 5 + std::strlen(userPath) + 1 + std::strlen(adapters) + 1;
  char* path = static_cast<char*>(std::malloc(pathLength));
  char** copy = static_cast<char**>(std::malloc((count + 2) * sizeof(char*)));
  if (path == nullptr || copy == nullptr) {
    std::free(path);
    std::free(copy);
    return result;
  }
  // An empty PATH would gain an empty entry (the current folder) from the separator.
  std::snprintf(path, pathLength, "PATH=%s%s%s", userPath, userPath[0] != '\0' ? ":" : "", adapters);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) copy[at++] = i == pathAt ? path : environ[i];
  if (pathAt == kNone) copy[at++] = path;
  copy[at] = nullptr;
  result.entries = copy;
  result.path = path;
  result.copy = copy;
  return result;
}

void releaseCommandEnvironment(const CommandEnvironment& environment) {
  std::free(environment.path);
  std::free(environment.copy);
}

}  // namespace

int runInterpreter(const char* commandLine) {
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, const_cast<char*>(commandLine), nullptr};
  // The run ignores the file-size signal (its writes fail instead); an ignored
  // signal stays ignored across exec, so the viewers get the default back.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const CommandEnvironment environment = buildCommandEnvironment(findAdapters());
  pid_t child = 0;
  const int started = posix_spawn(&child, shell, nullptr, &attributes, arguments, environment.entries);
  releaseCommandEnvironment(environment);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return -1;
  int status = 0;
  const pid_t waited = retryInterrupted([&] { return waitpid(child, &status, 0); });
  if (waited < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace zandovir::platform
