// Memory on the web: the module's heap grows up to its largest size, and what is
// usable is what is left of that.
#include <emscripten/heap.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace zandovir::platform {

std::uint64_t usableMemoryBytes() {
  const std::uint64_t largest = emscripten_get_heap_max();
  const std::uint64_t used = reinterpret_cast<std::uintptr_t>(sbrk(0));
  return largest > used ? largest - used : 0;
}

// WebAssembly memory has no pages to hint.
void adviseLargeBlock(void*, std::size_t) {}

}  // namespace zandovir::platform
