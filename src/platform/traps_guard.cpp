// The traps guard, the same on every system: suspendTraps does the switching.
#include <cassert>

#include "platform/platform.h"

namespace zandovir::platform {
namespace {

// How many guards live now, and which way they set the traps.
int gGuardDepth = 0;
Traps gGuardedWay = Traps::off;

}  // namespace

TrapsGuard::TrapsGuard(Traps whileAlive) : whileAlive(whileAlive) {
  assert(gGuardDepth == 0 || gGuardedWay == whileAlive);
  if (gGuardDepth++ != 0) return;
  gGuardedWay = whileAlive;
  suspendTraps(whileAlive == Traps::off);
}

TrapsGuard::~TrapsGuard() {
  if (--gGuardDepth == 0) suspendTraps(whileAlive == Traps::on);
}

}  // namespace zandovir::platform
