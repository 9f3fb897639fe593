// The command interpreter on Windows: the program named by COMSPEC, else cmd.exe
// (command.com on the 9x family), started with "/c" and the command line and
// waited for. The child inherits the environment, the current folder and the
// inheritable handles; no creation flags, so the interpreter gets a console window
// of its own.
//
// Only what PATH names is launched. The current folder is the case folder, and a
// case received from someone else may hold a notepad.bat or a cmd.exe of its
// author's, which the interpreter would otherwise find first. So the child's
// environment asks cmd.exe not to search the current folder
// (NoDefaultCurrentDirectoryInExePath); the program a command names is looked for
// in the full folders of PATH by the run itself and given to the interpreter by
// its full path, for the interpreters that do not honour that variable (before
// Vista, Wine); a command whose program no folder of PATH holds is not started;
// and cmd.exe without COMSPEC comes from the system folder, then PATH.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace zandovir::platform {
namespace {

enum class StartResult { started, notFound, failed };

// Joins `program`, "/c" and the command with single blanks into a new text.
char* joinCommandLine(const char* program, const char* command) {
  const std::size_t length = std::strlen(program) + 4 + std::strlen(command) + 1;
  char* line = static_cast<char*>(::operator new(length, std::nothrow));
  if (line == nullptr) return nullptr;
  std::strcpy(line, program);
  std::strcat(line, " /c ");
  std::strcat(line, command);
  return line;
}

// Starts `path` with the argument list `name`, "/c", `command`, waits for it and
// stores its exit code.
StartResult startAndWait(const char* path, const char* name, const char* command, int* code) {
  char* line = joinCommandLine(name, command);
  if (line == nullptr) return StartResult::failed;
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  const BOOL created =
      CreateProcessA(path, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  const DWORD error = created ? ERROR_SUCCESS : GetLastError();
  ::operator delete(line);
  if (!created) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_ACCESS_DENIED;
    return missing ? StartResult::notFound : StartResult::failed;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (!known) return StartResult::failed;
  *code = static_cast<int>(exitCode);
  return StartResult::started;
}

bool isNinetyFiveFamily() {
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool isPlainFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The value of an environment variable in a new text; nullptr when it is unset or
// no storage can be had. Released with ::operator delete.
char* environmentValue(const char* name) {
  const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
  if (length == 0) return nullptr;
  char* value = static_cast<char*>(::operator new(length + 1, std::nothrow));
  if (value == nullptr) return nullptr;
  if (GetEnvironmentVariableA(name, value, length + 1) == 0) value[0] = '\0';
  return value;
}

// A folder given in full: "X:\..." or a network folder "\\server\...". A relative
// folder of PATH (".", "bin") would be looked for from the case folder.
bool isFullFolder(const char* folder) {
  const bool drive = ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
                     folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  const bool network = (folder[0] == '\\' || folder[0] == '/') && (folder[1] == '\\' || folder[1] == '/');
  return drive || network;
}

// `folder`, a backslash unless it ends with one, `name` and `extension` into
// path[MAX_PATH + 16]; false when they do not fit.
bool joinPath(const char* folder, const char* name, std::size_t nameLength, const char* extension, std::size_t extensionLength,
              char* path) {
  const std::size_t folderLength = std::strlen(folder);
  if (folderLength == 0 || folderLength + 1 + nameLength + extensionLength >= MAX_PATH + 16) return false;
  std::memcpy(path, folder, folderLength);
  std::size_t at = folderLength;
  if (path[at - 1] != '\\' && path[at - 1] != '/') path[at++] = '\\';
  std::memcpy(path + at, name, nameLength);
  std::memcpy(path + at + nameLength, extension, extensionLength);
  path[at + nameLength + extensionLength] = '\0';
  return true;
}

// Looks in `folder` for `name` as it stands when it has an extension, then with
// each extension of `extensions` (PATHEXT's form, ".COM;.EXE"); true with the
// first file found in path.
bool findInFolder(const char* folder, const char* name, std::size_t nameLength, const char* extensions, char* path) {
  const void* dot = std::memchr(name, '.', nameLength);
  if (dot != nullptr && joinPath(folder, name, nameLength, "", 0, path) && isPlainFile(path)) return true;
  for (const char* extension = extensions; *extension != '\0';) {
    const char* end = std::strchr(extension, ';');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - extension) : std::strlen(extension);
    if (length > 0 && joinPath(folder, name, nameLength, extension, length, path) && isPlainFile(path)) return true;
    extension += length + (end != nullptr ? 1 : 0);
  }
  return false;
}

// Looks for `name` in each full folder of PATH, in order (a folder may stand in
// double quotes); the current folder is never looked at. True with the file in
// path[MAX_PATH + 16].
bool findOnPath(const char* name, std::size_t nameLength, const char* extensions, char* path) {
  char* folders = environmentValue("PATH");
  if (folders == nullptr) return false;
  bool found = false;
  for (char* folder = folders; folder != nullptr && !found;) {
    char* next = std::strchr(folder, ';');
    if (next != nullptr) *next++ = '\0';
    std::size_t length = std::strlen(folder);
    if (length >= 2 && folder[0] == '"' && folder[length - 1] == '"') {
      folder[length - 1] = '\0';
      ++folder;
    }
    found = isFullFolder(folder) && findInFolder(folder, name, nameLength, extensions, path);
    folder = next;
  }
  ::operator delete(folders);
  return found;
}

// The command with its program (the first word) replaced by that program's full
// path as PATH names it, in the form cmd.exe keeps whole after "/c": the line in
// double quotes, the path in its own ("notepad dados.ent" becomes
// ""C:\Windows\notepad.exe" dados.ent"). A command that names its program by a
// path is kept as it is. nullptr when no folder of PATH holds the program (it is
// not started), or when no storage can be had.
char* commandFromPath(const char* command) {
  const std::size_t nameLength = std::strcspn(command, " \t");
  if (nameLength == 0 || std::strcspn(command, "\\/:\"") < nameLength) {
    char* kept = static_cast<char*>(::operator new(std::strlen(command) + 1, std::nothrow));
    if (kept != nullptr) std::strcpy(kept, command);
    return kept;
  }
  char* extensions = environmentValue("PATHEXT");
  char path[MAX_PATH + 16];
  const bool found = findOnPath(command, nameLength, extensions != nullptr ? extensions : ".COM;.EXE;.BAT;.CMD", path);
  ::operator delete(extensions);
  if (!found) return nullptr;
  const char* rest = command + nameLength;
  char* line = static_cast<char*>(::operator new(std::strlen(path) + std::strlen(rest) + 5, std::nothrow));
  if (line == nullptr) return nullptr;
  std::strcpy(line, "\"\"");
  std::strcat(line, path);
  std::strcat(line, "\"");
  std::strcat(line, rest);
  std::strcat(line, "\"");
  return line;
}

// The default interpreter from the system's own folder (the Windows folder for
// command.com), else from a full folder of PATH; never from the current folder.
StartResult startDefault(const char* command, int* code) {
  const bool ninetyFive = isNinetyFiveFamily();
  const char* name = ninetyFive ? "command.com" : "cmd.exe";
  char folder[MAX_PATH + 1];
  const UINT length = ninetyFive ? GetWindowsDirectoryA(folder, sizeof folder) : GetSystemDirectoryA(folder, sizeof folder);
  char path[MAX_PATH + 16];
  if (length > 0 && length < sizeof folder && joinPath(folder, name, std::strlen(name), "", 0, path) &&
      isPlainFile(path)) {
    const StartResult result = startAndWait(path, name, command, code);
    if (result != StartResult::notFound) return result;
  }
  if (!findOnPath(name, std::strlen(name), "", path)) return StartResult::notFound;
  return startAndWait(path, name, command, code);
}

int runResolved(const char* commandLine) {
  int code = -1;
  char* comspec = environmentValue("COMSPEC");
  if (comspec != nullptr) {
    const StartResult result =
        comspec[0] != '\0' ? startAndWait(comspec, comspec, commandLine, &code) : StartResult::notFound;
    ::operator delete(comspec);
    if (result == StartResult::started) return code;
    if (result == StartResult::failed) return -1;
  }
  return startDefault(commandLine, &code) == StartResult::started ? code : -1;
}

int runWithTrapsHeld(const char* commandLine) {
  // Inherited by the interpreter and whatever it starts.
  SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1");
  char* line = commandFromPath(commandLine);
  if (line == nullptr) return -1;
  const int code = runResolved(line);
  ::operator delete(line);
  return code;
}

}  // namespace

int runInterpreter(const char* commandLine) {
  const win32::FloatingPointHeld held;
  return runWithTrapsHeld(commandLine);
}

}  // namespace zandovir::platform
