// The local clock on Linux: one clock_gettime reading, taken apart in local time.
#include <time.h>

#include "platform/platform.h"

namespace zandovir::platform {
namespace {

// time() returns -1 both for a failure and for 31 December 1969 23:59:59 UTC, a
// real instant; clock_gettime tells its failure apart from the time it reads.
bool readLocal(ClockReading* out) {
  struct timespec now {};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const time_t seconds = now.tv_sec;
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return false;
  *out = ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
  return true;
}

}  // namespace

ClockOps& clockOps() {
  static ClockOps ops{readLocal};
  return ops;
}

}  // namespace zandovir::platform
