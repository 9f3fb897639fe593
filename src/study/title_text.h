// The case title as the study shows it: on the terminal, and as a string in its
// own gnuplot script. A title is the case author's text, never a command or a
// terminal control: both forms keep every byte it has as text.
#pragma once

#include <cstddef>

namespace zandovir::study {

// The title's significant bytes: the field without its trailing blanks; a field the
// reader never filled (zero bytes only) has none.
std::size_t titleLength(const char* title, std::size_t size);

// The title as the terminal shows it is textio's shownText, as every text of a case.

// `text` as a gnuplot string expression that gnuplot reads back as exactly those
// bytes, with nothing substituted, into out (at most `capacity` bytes, kept
// terminated); returns its length, or `capacity` when it does not fit. Precondition:
// text holds no line end (a script record would break).
std::size_t formatGnuplotString(const char* text, std::size_t length, char* out, std::size_t capacity);

}  // namespace zandovir::study
