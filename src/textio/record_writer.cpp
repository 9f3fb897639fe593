#include "textio/record_writer.h"

#include <cstring>

#include "textio/exponent_field.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

constexpr FailureCode kOk = FailureCode::none;
using layout_detail::kMaxGroupDepth;
// Nested repeat counts can ask for more steps than any record needs (16 levels of
// 9 already make 10^15), many of them writing nothing; a write operation that runs
// past this many control steps before its next field is refused as too large instead
// of running for ever. The count starts again at each field, so the number of items
// of a write operation is not limited.
constexpr std::int64_t kMaxControlSteps = std::int64_t{1} << 20;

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
