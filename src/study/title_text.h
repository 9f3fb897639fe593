// The case title as the study shows it: on the terminal, and as a string in its
// own gnuplot script. A title is the case author's text, never a command or a
// terminal control: both forms keep every byte it has as text.
#pragma once

#include <cstddef>

namespace zandovir::study {

// The title's significant bytes: the field without its trailing blanks; a field the
// reader never filled (zero bytes only) has none.
std::size_t titleLength(const char* title, std::size_t size);

// The first `length` bytes of a title (code page 1252) as the terminal shows them,
// into out (at most `capacity` bytes, an escape or a character never cut; not
// terminated); returns the bytes written. Controls are shown as \xNN, the way a
// failure report shows a value: C0 and DEL always, and 0x80-0x9F where the
// terminal is not UTF-8 (an 8-bit terminal takes them as C1 controls: 0x9B starts
// a control sequence). On a UTF-8 terminal the other bytes are converted to UTF-8,
// where 0x80-0x9F are code page 1252's letters (euro sign, quotes, dashes).
std::size_t formatShownTitle(const char* title, std::size_t length, bool utf8, char* out, std::size_t capacity);

// `text` as a gnuplot string expression that gnuplot reads back as exactly those
// bytes, with nothing substituted, into out (at most `capacity` bytes, kept
// terminated); returns its length, or `capacity` when it does not fit. Precondition:
// text holds no line end (a script record would break).
std::size_t formatGnuplotString(const char* text, std::size_t length, char* out, std::size_t capacity);

}  // namespace zandovir::study
