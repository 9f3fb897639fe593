// The host's side of a run: the JavaScript module sets the run's clock, folder,
// program name and text encoding and fills the case folder before main starts
// (the zandovir_web_* functions), and takes back every file and launch when the
// process ends (zandovir_host_* in web/lib/zandovir-core.mjs).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/web/host.h"
#include "platform/web/memory_files.h"

// The host's receivers: one call per file of the folder, one per launch.
EM_JS(void, zandovir_host_take_file, (const char* name, const unsigned char* bytes, size_t size), {
  Module["zandovirHost"].takeFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, zandovir_host_take_launch, (const char* commandLine), {
  Module["zandovirHost"].takeLaunch(UTF8ToString(commandLine));
});

namespace zandovir::platform::web {
namespace {

// The launches of the run, in order; handed over with the files.
struct Launches {
  char** lines = nullptr;
  std::size_t count = 0;
};
Launches& launches() {
  static Launches& list = *new Launches;
  return list;
}

bool gHandedOver = false;

// Registered before main: a return from main and exit() both hand the folder over.
const int gExitHook = std::atexit(handOverToHost);

}  // namespace

HostSettings& hostSettings() {
  static HostSettings& settings = *new HostSettings;
  return settings;
}

void recordLaunch(const char* commandLine) {
  Launches& list = launches();
  void* grown = std::realloc(list.lines, (list.count + 1) * sizeof(char*));
  if (grown == nullptr) return;
  list.lines = static_cast<char**>(grown);
  list.lines[list.count] = strdup(commandLine);
  if (list.lines[list.count] != nullptr) ++list.count;
}

void handOverToHost() {
  if (gHandedOver) return;
  gHandedOver = true;
  static_cast<void>(gExitHook);
  for (const auto& [name, file] : memoryFolder().files) zandovir_host_take_file(name.c_str(), file->bytes, file->size);
  for (std::size_t i = 0; i < launches().count; ++i) zandovir_host_take_launch(launches().lines[i]);
}

}  // namespace zandovir::platform::web

using zandovir::platform::SysError;
using zandovir::platform::web::hostSettings;
using zandovir::platform::web::memoryFolder;
using zandovir::platform::web::MemoryFile;

extern "C" {

// Puts a file into the case folder (replacing one of that name); 0 when memory is short.
EMSCRIPTEN_KEEPALIVE int zandovir_web_put_file(const char* name, const unsigned char* bytes, std::size_t size,
                                               int readOnly) {
  auto file = std::make_shared<MemoryFile>();
  if (!file->resize(size)) return 0;
  if (size > 0) std::memcpy(file->bytes, bytes, size);
  file->index = ++memoryFolder().lastIndex;
  file->readOnly = readOnly != 0;
  memoryFolder().files[name] = file;
  return 1;
}

// The local date and time the run takes as its clock reading; without a call, no
// clock is available.
EMSCRIPTEN_KEEPALIVE void zandovir_web_set_clock(int year, int month, int day, int hour, int minute, int second) {
  hostSettings().clockAvailable = true;
  hostSettings().clock = {year, month, day, hour, minute, second};
}

// 1 when the user's text is UTF-8 (a UTF-8 locale, or a page).
EMSCRIPTEN_KEEPALIVE void zandovir_web_set_utf8(int utf8) { hostSettings().utf8 = utf8 != 0; }

// What entering the -C folder meets, as a platform SysError number (0: it is the case folder).
EMSCRIPTEN_KEEPALIVE void zandovir_web_set_folder_error(int error) {
  hostSettings().folderError = static_cast<SysError>(error);
}

// The program's name as messages show it ("zandovir", "zandovir-study").
EMSCRIPTEN_KEEPALIVE void zandovir_web_set_program_name(const char* name) {
  std::snprintf(hostSettings().programName, sizeof hostSettings().programName, "%s", name);
}

}  // extern "C"
