// The process's guard on the web: no descriptors to open and no signals; a run the
// host stops is a worker it ends, whose folder it no longer wants.
#include "platform/platform.h"

namespace zandovir::platform {

void guardProcess(WriteOutHandler) {}

}  // namespace zandovir::platform
