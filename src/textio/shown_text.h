// Text of a case file as a report or a terminal shows it: the one place that turns
// a case's bytes into shown text, so that nothing a case holds acts on the
// terminal as a control sequence (a clipboard write, a new window title, a
// cleared screen).
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/bounded_text.h"

namespace zandovir {

// Appends `bytes` as a value is shown, so that what was written can be told byte
// for byte whatever the terminal: printable ASCII as it stands, every other byte
// (controls, DEL, code page 1252 letters, a byte-order mark) and the backslash
// itself as \xNN. An escape goes in whole or not at all.
void appendShownBytes(BoundedText& text, std::string_view bytes);

// Writes `length` bytes of code page 1252 text as the terminal is to show them
// into out (at most `capacity` bytes, not terminated, never a character or an
// escape cut in two) and returns the bytes written: the controls (below 0x20, and
// DEL) as \xNN; with `utf8`, the letters converted to UTF-8 and the five bytes
// code page 1252 leaves undefined as \xNN; else the bytes 0x80 to 0x9F, which a
// terminal outside UTF-8 takes as controls, as \xNN and the others as they stand.
std::size_t shownText(const char* text, std::size_t length, bool utf8, char* out, std::size_t capacity);

}  // namespace zandovir
