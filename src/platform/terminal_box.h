// The failure box as a terminal shows it, the same for every platform that has no
// windows of its own. Internal to src/platform.
#pragma once

#include <cstddef>

namespace zandovir::platform {

// The caption without its trailing blanks on a line of its own, then the text with
// CR LF shown as one line break, then a line break, into out[0..capacity); returns
// the bytes written, cut at capacity. Allocates nothing.
std::size_t formatTerminalBox(const char* caption, const char* text, char* out, std::size_t capacity);

}  // namespace zandovir::platform
