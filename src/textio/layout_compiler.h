// The layout compiler: a layout string becomes the steps the record writer follows.
// It is constexpr, so that the program's own layouts are compiled, and refused, when
// the program is built (shippedLayout); the same compiler serves any layout at run
// time, with the failures of the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/failure_codes.h"

namespace zandovir {

enum class StepKind : std::uint8_t {
  groupStart, groupEnd, recordEnd, moveRight, tab, literal, scale, textField, exponentField, layoutEnd
};

struct LayoutStep {
  StepKind kind;
  std::int32_t a;  // group: repeat count; move/tab: n; literal: offset; scale: k; A: width (-1 none); E: w
  std::int32_t b;  // group start/end: index of its partner; literal: length; E: d
};

// A layout compiled once; literal bytes are kept with it (doubled apostrophes undone).
struct CompiledLayout {
  static constexpr int kMaxSteps = 128;
  static constexpr int kMaxLiteralBytes = 512;
  LayoutStep steps[kMaxSteps] = {};
  int stepCount = 0;
  int reversionStep = 0;  // start of the last group directly inside the outer parentheses, or 0
  bool hasDataStep = false;
  char literals[kMaxLiteralBytes] = {};
  int literalBytes = 0;
};

namespace layout_detail {

constexpr FailureCode kOk = FailureCode::none;
constexpr int kMaxGroupDepth = 16;

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct Parser {
  const char* text;
  std::size_t length;
  std::size_t at = 0;

  constexpr void skipBlanks() {
    while (at < length && isBlank(text[at])) ++at;
  }
  constexpr bool atEnd() { skipBlanks(); return at >= length; }
  constexpr char peek() { skipBlanks(); return at < length ? text[at] : '\0'; }
  // An unsigned number, blanks allowed between its digits as elsewhere outside literals.
  constexpr bool number(std::int32_t* value) {
    skipBlanks();
    if (at >= length || !isDigit(text[at])) return false;
    std::int64_t result = 0;
    while (at < length && (isDigit(text[at]) || isBlank(text[at]))) {
      if (isDigit(text[at])) {
        result = result * 10 + (text[at] - '0');
        if (result > 1000000) result = 1000000;  // far beyond any record; keeps the count sane
      }
      ++at;
    }
    *value = static_cast<std::int32_t>(result);
    return true;
  }
};

// Appends one step; fails when the layout has all the steps it may have.
constexpr FailureCode addStep(CompiledLayout* out, StepKind kind, std::int32_t a, std::int32_t b) {
  if (out->stepCount >= CompiledLayout::kMaxSteps) return FailureCode::layoutTooLarge;
  out->steps[out->stepCount++] = LayoutStep{kind, a, b};
  return kOk;
}

// The layout being compiled: the text still to read, the steps so far and the
// groups still open.
struct LayoutCompiler {
  Parser p;
  CompiledLayout* out;
  int openGroups[kMaxGroupDepth + 1] = {};
  int depth = 0;           // groups open inside the outer parentheses
  bool expectItem = true;  // after "(", ",", "/" or a scale factor an element may follow
};

// ")": closes the innermost group, or (*layoutEnd) the outer parentheses.
// Precondition: the parser stands on the ")".
constexpr FailureCode closeGroup(LayoutCompiler& c, bool* layoutEnd) {
  ++c.p.at;
  if (c.depth == 0) {
    *layoutEnd = true;  // nothing after it counts
    return kOk;
  }
  const int start = c.openGroups[--c.depth];
  const int index = c.out->stepCount;
  if (const FailureCode error = addStep(c.out, StepKind::groupEnd, 0, start); error != kOk) return error;
  c.out->steps[start].b = index;
  c.expectItem = false;
  return kOk;
}

// A literal through its closing apostrophe or quote (two in a row stand for one),
// its bytes kept with the layout. Precondition: the parser stands on the opening one.
constexpr FailureCode compileLiteral(LayoutCompiler& c) {
  Parser& p = c.p;
  CompiledLayout* out = c.out;
  const char quote = p.text[p.at++];
  const int offset = out->literalBytes;
  for (;;) {
    if (p.at >= p.length) return FailureCode::layoutOpenLiteral;
    const char ch = p.text[p.at++];
    if (ch == quote) {
      if (p.at >= p.length || p.text[p.at] != quote) break;
      ++p.at;
    }
    if (out->literalBytes >= CompiledLayout::kMaxLiteralBytes) return FailureCode::layoutTooLarge;
    out->literals[out->literalBytes++] = ch;
  }
  c.expectItem = false;
  return addStep(out, StepKind::literal, offset, out->literalBytes - offset);
}

// The count in front of an element: a repeat count, or a signed scale factor that P
// must follow; *count stays -1 without one.
constexpr FailureCode takePrefix(LayoutCompiler& c, std::int32_t* count, bool* negative) {
  const char first = upper(c.p.peek());
  if (first == '-' || first == '+') {
    *negative = first == '-';
    ++c.p.at;
    if (!c.p.number(count)) return FailureCode::layoutBadCharacter;
    if (upper(c.p.peek()) != 'P') return FailureCode::layoutBadCharacter;
  } else if (isDigit(first)) {
    c.p.number(count);
  }
  return kOk;
}

// "(" after its optional count (at least 1): opens a group, repeated count times.
// Precondition: the parser stands on the "(".
constexpr FailureCode openGroup(LayoutCompiler& c, std::int32_t count) {
  ++c.p.at;
  if (c.depth >= kMaxGroupDepth) return FailureCode::layoutTooDeep;
  if (count == 0) return FailureCode::layoutBadCharacter;
  if (c.depth == 0) c.out->reversionStep = c.out->stepCount;
  c.openGroups[c.depth++] = c.out->stepCount;
  c.expectItem = true;
  return addStep(c.out, StepKind::groupStart, count < 0 ? 1 : count, 0);
}

// Tn: tab to column n (n >= 1). Precondition: the parser stands on the T.
constexpr FailureCode compileTab(LayoutCompiler& c) {
  ++c.p.at;
  std::int32_t column = 0;
  if (!c.p.number(&column)) return FailureCode::layoutBadCharacter;
  if (column == 0) return FailureCode::layoutTabToZero;
  c.expectItem = false;
  return addStep(c.out, StepKind::tab, column, 0);
}

// A or Aw (w >= 1): a text field. Precondition: the parser stands on the A.
constexpr FailureCode compileTextField(LayoutCompiler& c) {
  ++c.p.at;
  std::int32_t width = -1;
  if (isDigit(c.p.peek()) && !c.p.number(&width)) return FailureCode::layoutBadCharacter;
  if (width == 0) return FailureCode::layoutBadCharacter;
  c.out->hasDataStep = true;
  c.expectItem = false;
  return addStep(c.out, StepKind::textField, width, 0);
}

// Ew.d (w >= 1): an exponent field. Precondition: the parser stands on the E.
constexpr FailureCode compileExponentField(LayoutCompiler& c) {
  ++c.p.at;
  std::int32_t width = 0;
  std::int32_t digits = 0;
  if (!c.p.number(&width) || width == 0) return FailureCode::layoutBadCharacter;
  if (c.p.peek() != '.') return FailureCode::layoutBadCharacter;
  ++c.p.at;
  if (!c.p.number(&digits)) return FailureCode::layoutBadCharacter;
  c.out->hasDataStep = true;
  c.expectItem = false;
  return addStep(c.out, StepKind::exponentField, width, digits);
}

// One element with its prefix: a group, nX, kP, or (without a count) T, A, E.
constexpr FailureCode compileElement(LayoutCompiler& c) {
  std::int32_t count = -1;
  bool negative = false;
  if (const FailureCode error = takePrefix(c, &count, &negative); error != kOk) return error;
  const char letter = upper(c.p.peek());
  if (letter == '(') return openGroup(c, count);
  if (letter == 'X') {
    ++c.p.at;
    c.expectItem = false;
    return addStep(c.out, StepKind::moveRight, count < 0 ? 1 : count, 0);
  }
  if (letter == 'P') {
    ++c.p.at;
    if (count < 0) return FailureCode::layoutBadCharacter;
    c.expectItem = true;  // 1PE24.15 needs no comma
    return addStep(c.out, StepKind::scale, negative ? -count : count, 0);
  }
  if (count >= 0) return FailureCode::layoutBadCharacter;  // repeat counts on single fields are not supported
  if (letter == 'T') return compileTab(c);
  if (letter == 'A') return compileTextField(c);
  if (letter == 'E') return compileExponentField(c);
  return FailureCode::layoutBadCharacter;
}

}  // namespace layout_detail

// The layouts as the compiler accepts them (letters in either case, blanks allowed
// between the pieces of a number and around every element, not inside literals):
//
//   layout   = "(" [ list ] ")" anything
//   list     = { element | "," | "/" }           "/" ends a record
//   element  = [ count ] "(" [ list ] ")"        a group, repeated count (>= 1) times
//            | [ count ] "X"                     count blanks (1 without a count)
//            | [ sign ] count "P"                the scale factor of the E fields after it
//            | "T" count                         tab to column count (>= 1)
//            | "A" [ count ]                     a text item, its own length or count wide
//            | "E" count "." count               an exponent field Ew.d
//            | quote { char | quote quote } quote     a literal, ' or "
//
// After an element other than a group's "(" or a scale factor, a "," or "/" must
// come before the next one.
constexpr FailureCode compileLayout(const char* layout, std::size_t length, CompiledLayout* out) {
  using namespace layout_detail;
  *out = CompiledLayout{};
  LayoutCompiler c{Parser{layout, length}, out};
  if (c.p.peek() != '(') return FailureCode::layoutNoOpening;
  ++c.p.at;
  for (;;) {
    if (c.p.atEnd()) return FailureCode::layoutUnbalanced;
    const char next = upper(c.p.peek());
    FailureCode error = kOk;
    if (next == ',') {
      ++c.p.at;
      c.expectItem = true;
    } else if (next == ')') {
      bool layoutEnd = false;
      error = closeGroup(c, &layoutEnd);
      if (layoutEnd) break;
    } else if (next == '/') {
      ++c.p.at;
      c.expectItem = true;
      error = addStep(out, StepKind::recordEnd, 0, 0);
    } else if (!c.expectItem) {
      return FailureCode::layoutBadCharacter;
    } else if (next == '\'' || next == '"') {
      error = compileLiteral(c);
    } else {
      error = compileElement(c);
    }
    if (error != kOk) return error;
  }
  return addStep(out, StepKind::layoutEnd, 0, 0);
}

// One of the program's own layouts, compiled when the program is built: a layout the
// compiler refuses stops the build here ("not a constant expression").
consteval CompiledLayout shippedLayout(const char* layout) {
  std::size_t length = 0;
  while (layout[length] != '\0') ++length;
  CompiledLayout out{};
  if (compileLayout(layout, length, &out) != FailureCode::none) throw "a layout of the program does not compile";
  return out;
}

}  // namespace zandovir
