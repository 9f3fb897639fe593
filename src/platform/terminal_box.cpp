/*
 * Writes the caption without trailing blanks, a line break, the text with each CR LF reduced to
 * LF, and a final line break; bytes past capacity are dropped, so the returned count never exceeds
 * capacity.
 */
#include "platform/terminal_box.h"

#include <cstring>

namespace zandovir::platform {

std::size_t formatTerminalBox(const char* caption, const char* text, char* out, std::size_t capacity) {
  std::size_t length = 0;
  const auto put = [&](char c) {
    if (length < capacity) out[length++] = c;
  };
  std::size_t captionLength = std::strlen(caption);
  while (captionLength > 0 && caption[captionLength - 1] == ' ') --captionLength;
  for (std::size_t i = 0; i < captionLength; ++i) put(caption[i]);
  put('\n');
  for (const char* p = text; *p != '\0'; ++p) {
    // Only the CR is skipped, and the next pass writes the LF.
    if (p[0] == '\r' && p[1] == '\n') continue;
    put(*p);
  }
  put('\n');
  return length;
}

}  // namespace zandovir::platform
