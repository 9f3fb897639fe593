// One write operation through the record writer, as the tests of the layouts
// run it: the layout compiled, the items formatted into a buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/failure_names.h"
#include "textio/record_writer.h"

namespace zandovir::test {

// What run() gives for a failed write operation: "FAIL " and the code's name.
inline std::string failed(FailureCode code) { return std::string("FAIL ") + failureName(code); }

// Formats one write operation; a failure comes back as failed(code).
inline std::string run(const std::string& layout, const std::vector<LayoutItem>& items) {
  CompiledLayout compiled;
  const FailureCode error = compileLayout(layout.data(), layout.size(), &compiled);
  if (error != FailureCode::none) return failed(error);
  char out[4096];
  std::size_t length = 0;
  const FailureCode formatError = formatWithLayout(compiled, items, out, sizeof out, &length);
  if (formatError != FailureCode::none) return failed(formatError);
  return std::string(out, length);
}

inline LayoutItem text(const std::string& s) { return LayoutItem::ofText(s.data(), s.size()); }
// Literals keep their bytes for the whole test: an item built from a temporary
// string would point at freed storage by the time a table row is written.
inline LayoutItem text(const char* s) { return LayoutItem::ofText(s, std::strlen(s)); }
inline LayoutItem real(double v) { return LayoutItem::ofReal(v); }

}  // namespace zandovir::test
