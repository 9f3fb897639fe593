// The files' code page 1252 shown on a UTF-8 terminal.
#pragma once

#include <cstddef>

namespace zandovir {

// Converts `length` bytes of code page 1252 into UTF-8 at out (at most `capacity`
// bytes, a character never cut in two; not terminated) and returns the bytes
// written. The five bytes 1252 leaves undefined become '?'.
std::size_t cp1252ToUtf8(const char* text, std::size_t length, char* out, std::size_t capacity);

}  // namespace zandovir
