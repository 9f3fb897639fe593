// A clock that always reads the same, for runs whose files are compared whole:
// the fixed-clock programs (Linux and Windows) and the tests of the run labels.
#pragma once

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace zandovir::test {

struct FixedClock {
  platform::ClockReading reading{};
  bool available = false;
};

// The one fixed clock of the process: the clock table holds a plain function
// pointer, so readFixedClock finds it here.
inline FixedClock& fixedClock() {
  static FixedClock instance;
  return instance;
}

inline bool readFixedClock(platform::ClockReading* out) {
  *out = fixedClock().reading;
  return fixedClock().available;
}

// Sets the process's clock to `reading`, or to a clock that is not available.
inline void useFixedClock(platform::ClockReading reading, bool available) {
  fixedClock() = FixedClock{reading, available};
  platform::clockOps().readLocal = readFixedClock;
}

// From a program's command line: YEAR MONTH DAY HOUR MINUTE SECOND, or "none" (a
// clock that is not available), before the program's own words. Returns how many
// words the clock took (after the program's name).
inline int useFixedClockFromArguments(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "none") == 0) {
    useFixedClock({}, false);
    return 1;
  }
  if (argc >= 7) {
    useFixedClock({std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                   std::atoi(argv[5]), std::atoi(argv[6])},
                  true);
    return 6;
  }
  useFixedClock({}, false);
  return 0;
}

// The fixed clock while the guard lives; then the clock table as it was.
struct FixedClockInUse {
  platform::ClockOps saved = platform::clockOps();
  FixedClockInUse(platform::ClockReading reading, bool available) { useFixedClock(reading, available); }
  ~FixedClockInUse() { platform::clockOps() = saved; }
  FixedClockInUse(const FixedClockInUse&) = delete;
  FixedClockInUse& operator=(const FixedClockInUse&) = delete;
};

}  // namespace zandovir::test
