#include "textio/record_writer.h"

#include <cstring>

#include "textio/exponent_field.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

constexpr FailureCode kOk = FailureCode::none;
constexpr int kMaxGroupDepth = 16;
// Nested repeat counts can ask for more steps than any record needs (16 levels of
// 9 already make 10^15), many of them writing nothing; a write operation that runs
// past this many control steps before its next field is refused as too large instead
// of running for ever. The count starts again at each field, so the number of items
// of a write operation is not limited.
constexpr std::int64_t kMaxControlSteps = std::int64_t{1} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct Parser {
  const char* text;
  std::size_t length;
  std::size_t at = 0;

  void skipBlanks() {
    while (at < length && isBlank(text[at])) ++at;
  }
  bool atEnd() { skipBlanks(); return at >= length; }
  char peek() { skipBlanks(); return at < length ? text[at] : '\0'; }
  // An unsigned number, blanks allowed between its digits as elsewhere outside literals.
  bool number(std::int32_t* value) {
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
FailureCode addStep(CompiledLayout* out, StepKind kind, std::int32_t a, std::int32_t b) {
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
FailureCode closeGroup(LayoutCompiler& c, bool* layoutEnd) {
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
FailureCode compileLiteral(LayoutCompiler& c) {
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
FailureCode takePrefix(LayoutCompiler& c, std::int32_t* count, bool* negative) {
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
FailureCode openGroup(LayoutCompiler& c, std::int32_t count) {
  ++c.p.at;
  if (c.depth >= kMaxGroupDepth) return FailureCode::layoutTooDeep;
  if (count == 0) return FailureCode::layoutBadCharacter;
  if (c.depth == 0) c.out->reversionStep = c.out->stepCount;
  c.openGroups[c.depth++] = c.out->stepCount;
  c.expectItem = true;
  return addStep(c.out, StepKind::groupStart, count < 0 ? 1 : count, 0);
}

// Tn: tab to column n (n >= 1). Precondition: the parser stands on the T.
FailureCode compileTab(LayoutCompiler& c) {
  ++c.p.at;
  std::int32_t column = 0;
  if (!c.p.number(&column)) return FailureCode::layoutBadCharacter;
  if (column == 0) return FailureCode::layoutTabToZero;
  c.expectItem = false;
  return addStep(c.out, StepKind::tab, column, 0);
}

// A or Aw (w >= 1): a text field. Precondition: the parser stands on the A.
FailureCode compileTextField(LayoutCompiler& c) {
  ++c.p.at;
  std::int32_t width = -1;
  if (isDigit(c.p.peek()) && !c.p.number(&width)) return FailureCode::layoutBadCharacter;
  if (width == 0) return FailureCode::layoutBadCharacter;
  c.out->hasDataStep = true;
  c.expectItem = false;
  return addStep(c.out, StepKind::textField, width, 0);
}

// Ew.d (w >= 1): an exponent field. Precondition: the parser stands on the E.
FailureCode compileExponentField(LayoutCompiler& c) {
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
FailureCode compileElement(LayoutCompiler& c) {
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

}  // namespace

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
FailureCode compileLayout(const char* layout, std::size_t length, CompiledLayout* out) {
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

namespace {

// Collects the bytes of a write operation in a caller's buffer.
struct BufferSink {
  char* out;
  std::size_t capacity;
  std::size_t used = 0;
  bool put(const char* bytes, std::size_t count) {
    if (count > capacity - used) return false;
    std::memcpy(out + used, bytes, count);
    used += count;
    return true;
  }
  bool blanks(std::size_t count) {
    if (count > capacity - used) return false;
    std::memset(out + used, ' ', count);
    used += count;
    return true;
  }
  bool endRecord() { return put("\r\n", 2); }
};

// Streams the bytes of a write operation into a text file.
struct FileSink {
  TextFile* file;
  bool put(const char* bytes, std::size_t count) {
    putBytes(*file, bytes, count);
    return true;
  }
  bool blanks(std::size_t count) {
    static const char kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (count > 0) {
      const std::size_t take = count < sizeof kBlanks ? count : sizeof kBlanks;
      putBytes(*file, kBlanks, take);
      count -= take;
    }
    return true;
  }
  bool endRecord() {
    zandovir::endRecord(*file);
    return true;
  }
};

template <typename Sink>
struct Writer {
  const CompiledLayout& layout;
  Sink& sink;
  std::int64_t column = 0;
  std::int64_t pending = 0;
  int scale = 0;
  int pc = 0;
  struct Open {
    int start;
    std::int32_t remaining;
  };
  Open stack[kMaxGroupDepth + 1] = {};
  int depth = 0;
  std::int64_t controlSteps = 0;

  bool emit(const char* bytes, std::size_t count) {
    if (pending > 0 && !sink.blanks(static_cast<std::size_t>(pending))) return false;
    if (!sink.put(bytes, count)) return false;
    column += pending + static_cast<std::int64_t>(count);
    pending = 0;
    return true;
  }
  bool emitBlanks(std::size_t count) {
    if (!sink.blanks(static_cast<std::size_t>(pending) + count)) return false;
    column += pending + static_cast<std::int64_t>(count);
    pending = 0;
    return true;
  }
  bool recordEnd() {
    pending = 0;
    column = 0;
    return sink.endRecord();
  }

  // Executes control steps from pc until a data step (left unexecuted, pc on it) or
  // the layout end. Returns none or the failure.
  FailureCode runControls() {
    controlSteps = 0;
    for (;;) {
      const LayoutStep& step = layout.steps[pc];
      if (++controlSteps > kMaxControlSteps) return FailureCode::layoutTooLarge;
      switch (step.kind) {
        case StepKind::groupStart:
          stack[depth++] = Open{pc, step.a};
          ++pc;
          break;
        case StepKind::groupEnd: {
          Open& top = stack[depth - 1];
          if (--top.remaining > 0) {
            pc = top.start + 1;
          } else {
            --depth;
            ++pc;
          }
          break;
        }
        case StepKind::recordEnd:
          if (!recordEnd()) return FailureCode::layoutTooLarge;
          ++pc;
          break;
        case StepKind::moveRight:
          pending += step.a;
          ++pc;
          break;
        case StepKind::tab: {
          const std::int64_t target = static_cast<std::int64_t>(step.a) - 1;
          pending = target > column ? target - column : 0;
          ++pc;
          break;
        }
        case StepKind::literal:
          if (!emit(layout.literals + step.a, static_cast<std::size_t>(step.b))) return FailureCode::layoutTooLarge;
          ++pc;
          break;
        case StepKind::scale:
          scale = step.a;
          ++pc;
          break;
        case StepKind::textField:
        case StepKind::exponentField:
        case StepKind::layoutEnd:
          return kOk;
      }
    }
  }

  FailureCode writeItem(const LayoutStep& step, const LayoutItem& item) {
    if (step.kind == StepKind::textField) {
      if (item.kind != LayoutItem::Kind::text) return FailureCode::layoutItemMismatch;
      const std::size_t length = item.length;
      if (step.a < 0) return emit(item.text, length) ? kOk : FailureCode::layoutTooLarge;
      const std::size_t width = static_cast<std::size_t>(step.a);
      if (width >= length) {
        // Right-aligned: the blanks go in front of the text.
        if (width > length && !emitBlanks(width - length)) return FailureCode::layoutTooLarge;
        return emit(item.text, length) ? kOk : FailureCode::layoutTooLarge;
      }
      return emit(item.text, width) ? kOk : FailureCode::layoutTooLarge;
    }
    if (item.kind != LayoutItem::Kind::real) return FailureCode::layoutItemMismatch;
    char field[256];
    const int width = step.a;
    if (width == 24 && step.b == 15 && scale == 1) {
      formatE24_15(item.value, field);
      return emit(field, 24) ? kOk : FailureCode::layoutTooLarge;
    }
    if (width <= static_cast<int>(sizeof field)) {
      const std::size_t count = formatExponentField(item.value, width, step.b, scale, field);
      return emit(field, count) ? kOk : FailureCode::layoutTooLarge;
    }
    // A field wider than the scratch area: its leading part is blanks or asterisks.
    const std::size_t count = formatExponentField(item.value, static_cast<int>(sizeof field), step.b, scale, field);
    if (field[0] == '*') {
      for (int i = 0; i < width; ++i) {
        if (!emit("*", 1)) return FailureCode::layoutTooLarge;
      }
      return kOk;
    }
    if (!emitBlanks(static_cast<std::size_t>(width) - count)) return FailureCode::layoutTooLarge;
    return emit(field, count) ? kOk : FailureCode::layoutTooLarge;
  }

  FailureCode run(std::span<const LayoutItem> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (const FailureCode error = runControls(); error != kOk) return error;
      if (layout.steps[pc].kind == StepKind::layoutEnd) {
        if (!layout.hasDataStep) return FailureCode::layoutNoDataStep;
        if (!recordEnd()) return FailureCode::layoutTooLarge;
        pc = layout.reversionStep;
        depth = 0;
        if (const FailureCode error = runControls(); error != kOk) return error;
        // The data steps may all stand before the reversion point: then nothing
        // after it can take the item, however often the layout is run again.
        if (layout.steps[pc].kind == StepKind::layoutEnd) return FailureCode::layoutNoDataStep;
      }
      const LayoutStep& step = layout.steps[pc];
      if (const FailureCode error = writeItem(step, items[i]); error != kOk) return error;
      ++pc;
    }
    if (const FailureCode error = runControls(); error != kOk) return error;
    return recordEnd() ? kOk : FailureCode::layoutTooLarge;
  }
};

}  // namespace

std::size_t formatThreeFieldRow(double first, double second, double third, char* out) {
  formatE24_15(first, out);
  formatE24_15(second, out + 24);
  formatE24_15(third, out + 48);
  out[72] = '\r';
  out[73] = '\n';
  return kThreeFieldRowBytes;
}

FailureCode formatWithLayout(const CompiledLayout& layout, std::span<const LayoutItem> items, char* out,
                             std::size_t capacity, std::size_t* length) {
  BufferSink sink{out, capacity};
  Writer<BufferSink> writer{layout, sink};
  const FailureCode error = writer.run(items);
  *length = error == kOk ? sink.used : 0;
  return error;
}

void writeCompiled(TextFile& file, const CompiledLayout& layout, std::span<const LayoutItem> items) {
  FileSink sink{&file};
  Writer<FileSink> writer{layout, sink};
  if (const FailureCode error = writer.run(items); error != kOk) reportFailure(error);
}

void writeWithLayout(TextFile& file, const char* layout, std::span<const LayoutItem> items) {
  // Compiled at each call: a run writes with ten layouts in all, a few microseconds.
  CompiledLayout compiled;
  if (const FailureCode error = compileLayout(layout, std::strlen(layout), &compiled); error != kOk) {
    reportFailure(error);
  }
  writeCompiled(file, compiled, items);
}

}  // namespace zandovir
