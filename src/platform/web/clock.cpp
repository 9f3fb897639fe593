// The local clock of the web platform: the reading the host passed for this run
// (the page's clock, or the Node.js runner's system clock in the time zone of TZ).
#include "platform/platform.h"
#include "platform/web/host.h"

namespace zandovir::platform {
namespace {

bool readLocal(ClockReading* out) {
  if (!web::hostSettings().clockAvailable) return false;
  *out = web::hostSettings().clock;
  return true;
}

}  // namespace

ClockOps& clockOps() {
  static ClockOps ops{readLocal};
  return ops;
}

}  // namespace zandovir::platform
