/*
 * Turns case bytes into text that is safe to show. appendShownBytes keeps printable ASCII other
 * than the backslash and writes every other byte as a four-byte \xNN escape built by escapeOf.
 * shownText uses isShownEscaped to decide, byte by byte, whether to escape the byte, convert it
 * from code page 1252 to UTF-8, or copy it as it stands.
 */
#include "textio/shown_text.h"

#include <cstring>

#include "textio/code_page.h"

namespace zandovir {
namespace {

// The escape \xNN of `byte` into escape[0..4).
void escapeOf(unsigned char byte, char* escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  escape[0] = '\\';
  escape[1] = 'x';
  // For example, byte 0x1B picks kHex[1] and kHex[11], giving \x1B.
  escape[2] = kHex[byte >> 4];
  escape[3] = kHex[byte & 0x0F];
}

// The bytes of code page 1252 that name no character.
bool isUndefined(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Whether `byte` is shown as \xNN by a terminal of the given encoding.
bool isShownEscaped(unsigned char byte, bool utf8) {
  if (byte < 0x20 || byte == 0x7F) return true;
  // In UTF-8 mode only the five undefined bytes are escaped; the rest of 0x80 to 0x9F go on to
  // conversion.
  if (byte >= 0x80 && byte < 0xA0) return utf8 ? isUndefined(byte) : true;
  return false;
}

}  // namespace

void appendShownBytes(BoundedText& text, std::string_view bytes) {
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text.add(std::string_view(&c, 1));
      continue;
    }
    // An escape is added only while length + 4 stays below capacity; otherwise the remaining bytes
    // are dropped.
    if (text.length + 4 >= text.capacity) break;
    char escape[4];
    escapeOf(byte, escape);
    text.add(std::string_view(escape, 4));
  }
}

std::size_t shownText(const char* text, std::size_t length, bool utf8, char* out, std::size_t capacity) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    char piece[4];
    std::size_t count = 0;
    if (isShownEscaped(byte, utf8)) {
      escapeOf(byte, piece);
      count = 4;
    } else if (utf8) {
      count = cp1252ToUtf8(&text[i], 1, piece, sizeof piece);
    } else {
      piece[0] = text[i];
      count = 1;
    }
    // Stopping rather than skipping keeps the output a prefix of the shown text.
    if (written + count > capacity) break;
    std::memcpy(out + written, piece, count);
    written += count;
  }
  return written;
}

}  // namespace zandovir
