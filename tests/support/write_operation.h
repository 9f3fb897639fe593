// One write operation through the record writer, as the tests of the layouts
// run it: the layout compiled, the items formatted into a buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "textio/record_writer.h"

namespace zandovir::test {

// Formats one write operation; a failure comes back as "FAIL <number>".
inline std::string run(const std::string& layout, const std::vector<LayoutItem>& items) {
  CompiledLayout compiled;
  const int error = compileLayout(layout.data(), layout.size(), &compiled);
  if (error != 0) return "FAIL " + std::to_string(error);
  char out[4096];
  const std::int64_t length = formatWithLayout(compiled, items, out, sizeof out);
  if (length < 0) return "FAIL " + std::to_string(-length);
  return std::string(out, static_cast<std::size_t>(length));
}

inline LayoutItem text(const std::string& s) { return LayoutItem::ofText(s.data(), s.size()); }
// Literals keep their bytes for the whole test: an item built from a temporary
// string would point at freed storage by the time a table row is written.
inline LayoutItem text(const char* s) { return LayoutItem::ofText(s, std::strlen(s)); }
inline LayoutItem real(double v) { return LayoutItem::ofReal(v); }

}  // namespace zandovir::test
