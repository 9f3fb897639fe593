#include "study/title_text.h"

#include <cassert>

#include "textio/code_page.h"
#include "textio/fixed_width.h"

namespace zandovir::study {
namespace {

// Appends bytes at out + *length while they fit whole; false once one does not.
bool put(const char* bytes, std::size_t count, char* out, std::size_t capacity, std::size_t* length) {
  if (count > capacity - *length) return false;
  for (std::size_t i = 0; i < count; ++i) out[(*length)++] = bytes[i];
  return true;
}

std::size_t apostrophesFrom(const char* text, std::size_t length, std::size_t at) {
  std::size_t end = at;
  while (end < length && text[end] == '\'') ++end;
  return end - at;
}

}  // namespace

std::size_t titleLength(const char* title, std::size_t size) {
  bool filled = false;
  for (std::size_t i = 0; i < size && !filled; ++i) filled = title[i] != '\0';
  return filled ? trimmedLength(title, size) : 0;
}

// Gnuplot's single-quoted string takes everything but the apostrophe as it
// stands (no backslash escape, no backquote substitution) and reads a doubled
// apostrophe as one. Its reader (5.4) has two faults there: a string that starts
// with a doubled apostrophe is read as the empty string '' followed by text, and
// of two doubled apostrophes in a row the second ends the string. So an
// apostrophe standing alone inside the text is doubled, and a run of them at the
// start or of more than one is written as a piece of its own between double
// quotes, "''", which holds nothing gnuplot substitutes; the pieces are joined by
// gnuplot's string concatenation, " . ". A title without such runs gives one
// single-quoted string.
std::size_t formatGnuplotString(const char* text, std::size_t length, char* out, std::size_t capacity) {
  assert(capacity > 0);
  std::size_t written = 0;
  bool open = false;    // inside a single-quoted piece
  bool pieces = false;  // a piece has been started
  bool fits = true;
  auto add = [&](const char* bytes, std::size_t count) { fits = fits && put(bytes, count, out, capacity - 1, &written); };
  auto openPiece = [&] {
    if (open) return;
    if (pieces) add(" . ", 3);
    add("'", 1);
    open = pieces = true;
  };
  for (std::size_t i = 0; i < length && fits;) {
    assert(text[i] != '\n' && text[i] != '\r');
    const std::size_t run = apostrophesFrom(text, length, i);
    if (run == 0) {
      openPiece();
      add(text + i, 1);
      ++i;
    } else if (run == 1 && i > 0) {
      add("''", 2);  // i > 0 and not an apostrophe before: a piece is open
      ++i;
    } else {
      if (open) add("'", 1);
      if (pieces) add(" . ", 3);
      add("\"", 1);
      for (std::size_t k = 0; k < run; ++k) add("'", 1);
      add("\"", 1);
      open = false;
      pieces = true;
      i += run;
    }
  }
  if (open) add("'", 1);
  if (!pieces) add("''", 2);
  out[written] = '\0';
  return fits ? written : capacity;
}

}  // namespace zandovir::study
