// The fixed-layout record writer: a layout string and a list of items make one or
// more complete records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "textio/failure_codes.h"
#include "textio/layout_compiler.h"
#include "textio/text_file.h"

namespace zandovir {

struct LayoutItem {
  enum class Kind : std::uint8_t { text, real };
  Kind kind;
  const char* text;    // text items: all `length` bytes are significant
  std::size_t length;
  double value;        // real items

  static LayoutItem ofText(const char* bytes, std::size_t count) { return {Kind::text, bytes, count, 0.0}; }
  static LayoutItem ofReal(double number) { return {Kind::real, nullptr, 0, number}; }
};

// The layout failures are the table's codes layoutNoOpening to layoutTooLarge
// (reported with kind WRITE): no "(" first, a parenthesis without its partner, T0,
// more than 16 nested groups, a literal without its closing apostrophe, a character
// of no layout element, an item of the wrong kind for its field, items left over
// with no data step to take them, and more steps, literal bytes or control steps
// than a layout may have.

// compileLayout (layout_compiler.h) compiles a layout up to the parenthesis that
// closes its first "("; what follows is ignored.

// Formats the records of one write operation into out[0..capacity), CR LF after
// each, and sets *length to their bytes; returns FailureCode::none or a layout
// failure (layoutTooLarge also when the records do not fit), *length then 0.
// Never allocates.
FailureCode formatWithLayout(const CompiledLayout& layout, std::span<const LayoutItem> items, char* out,
                             std::size_t capacity, std::size_t* length);

// The bytes of one row of three exponent fields: 72 columns and CR LF.
inline constexpr std::size_t kThreeFieldRowBytes = 74;

// The record of "(3(1P,E24.15))" with three doubles, laid out without interpreting
// the layout into out[0..kThreeFieldRowBytes). Returns kThreeFieldRowBytes.
std::size_t formatThreeFieldRow(double first, double second, double third, char* out);

// Writes the records of one write operation to the file; failures end the run.
void writeCompiled(TextFile& file, const CompiledLayout& layout, std::span<const LayoutItem> items);

// Compiles and writes; failures end the run.
void writeWithLayout(TextFile& file, const char* layout, std::span<const LayoutItem> items);

}  // namespace zandovir
