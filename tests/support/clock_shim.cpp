// A stand-in for the system clock, preloaded into the real program by the clock
// tests: ZANDOVIR_CLOCK_SECONDS gives the instant clock_gettime and time report,
// in seconds since 1970 UTC, or "fails" for a clock that reports a failure. With
// ZANDOVIR_CLOCK_STEP_MS the monotonic clock starts at 0 and moves on by that many
// milliseconds at each reading: a short run that seems to the program to last long.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// The instant asked for; false when the clock is to fail.
bool instant(time_t* seconds) {
  const char* text = getenv("ZANDOVIR_CLOCK_SECONDS");
  if (text == nullptr || strcmp(text, "fails") == 0) return false;
  *seconds = static_cast<time_t>(strtoll(text, nullptr, 10));
  return true;
}

// The next reading of a stepping monotonic clock; false when it does not step.
bool steppingReading(struct timespec* out) {
  static long long readings = 0;
  const char* text = getenv("ZANDOVIR_CLOCK_STEP_MS");
  if (text == nullptr) return false;
  const long long milliseconds = strtoll(text, nullptr, 10) * readings++;
  out->tv_sec = static_cast<time_t>(milliseconds / 1000);
  out->tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  return true;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* out) noexcept {
  if (clock == CLOCK_MONOTONIC && steppingReading(out)) return 0;
  time_t seconds = 0;
  if (!instant(&seconds)) {
    errno = EINVAL;
    return -1;
  }
  out->tv_sec = seconds;
  out->tv_nsec = 0;
  return 0;
}

extern "C" time_t time(time_t* out) noexcept {
  time_t seconds = -1;
  if (!instant(&seconds)) seconds = -1;
  if (out != nullptr) *out = seconds;
  return seconds;
}
