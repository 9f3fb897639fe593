// Shared by the Linux files and commands: system calls that a signal can cut short.
#pragma once

#include <cerrno>

namespace zandovir::platform {

// Calls call() until it returns anything but a failure (a negative result) with
// errno EINTR, the mark of a signal that arrived before the call did anything, and
// returns that last result with its errno. Precondition: call returns a signed
// count or descriptor, negative on failure with errno set.
template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace zandovir::platform
