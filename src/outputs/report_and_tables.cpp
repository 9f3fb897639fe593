#include <cassert>
#include <cstring>

#include "outputs/outputs.h"
#include "outputs/program_layouts.h"
#include "textio/record_writer.h"

namespace zandovir {

void openReport(TextFile& report, const RunLabels& labels) {
  openTextFile(report, "saida.txt");
  const LayoutItem items[] = {LayoutItem::ofText(labels.caseLabel, sizeof labels.caseLabel),
                              LayoutItem::ofText(labels.timeLabel, sizeof labels.timeLabel)};
  writeCompiled(report, kHeaderCompiled, items);
}

void writeFieldHeading(TextFile& report, Field field) {
  writeCompiled(report, compiledHeading(field), {});
}

void finishReport(TextFile& report, const SolutionFields& fields) {
  const LayoutItem items[] = {LayoutItem::ofReal(fields.forceLeftAnalytic), LayoutItem::ofReal(fields.forceLeftNumeric),
                              LayoutItem::ofReal(fields.forceRightAnalytic),
                              LayoutItem::ofReal(fields.forceRightNumeric)};
  writeCompiled(report, kForceCompiled, items);
  closeTextFile(report);
}

namespace {

// Rows laid out before any of them is written: enough that the bytes have left the
// processor's store queue when they are copied, few enough for the stack.
constexpr std::int32_t kRowsPerBlock = 128;
// Blocks between two calls of the progress.
constexpr std::int32_t kBlocksPerProgress = 64;

TableProgress gProgress = nullptr;

}  // namespace

void setTableProgress(TableProgress progress) { gProgress = progress; }

namespace {

// Rows first to last - 1 of the three arrays, laid out and written to both files.
// Each row is laid out once, straight into the bytes the row layout gives (the
// tests hold formatThreeFieldRow to the interpreted layout), a block of rows at a
// time; then the same bytes go to the table and to the report row by row, so that
// both buffers fill and go out exactly as they always have. 32-bit counts as the
// node count is: the loops compile to the tightest code.
void writeRows(TextFile& table, TextFile& report, const double* x, const double* exact, const double* scheme,
               std::int32_t first, std::int32_t last) {
  char block[kRowsPerBlock * kThreeFieldRowBytes];
  for (; first < last; first += kRowsPerBlock) {
    const std::int32_t rows = last - first < kRowsPerBlock ? last - first : kRowsPerBlock;
    for (std::int32_t i = 0; i < rows; ++i) {
      formatThreeFieldRow(x[first + i], exact[first + i], scheme[first + i], block + kThreeFieldRowBytes * i);
    }
    for (std::int32_t i = 0; i < rows; ++i) {
      putBytes(table, block + kThreeFieldRowBytes * i, kThreeFieldRowBytes);
      putBytes(report, block + kThreeFieldRowBytes * i, kThreeFieldRowBytes);
    }
  }
}

}  // namespace

void writeResultTable(TextFile& table, const char* fileName, TextFile& report, Field field,
                      std::span<const double> coordinates, std::span<const double> closedForm,
                      std::span<const double> numerical) {
  assert(closedForm.size() == coordinates.size() && numerical.size() == coordinates.size());
  assert(coordinates.size() <= INT32_MAX);
  const std::size_t n = coordinates.size();
  openTextFile(table, fileName);
  writeFieldHeading(report, field);
  const std::int32_t count = static_cast<std::int32_t>(n);
  // A stretch of rows between two words to the progress, outside the rows' loops.
  constexpr std::int32_t kRowsPerProgress = kRowsPerBlock * kBlocksPerProgress;
  for (std::int32_t first = 0; first < count; first += kRowsPerProgress) {
    if (first > 0 && gProgress != nullptr) gProgress(fileName, static_cast<std::uint64_t>(first), n);
    const std::int32_t last = count - first < kRowsPerProgress ? count : first + kRowsPerProgress;
    writeRows(table, report, coordinates.data(), closedForm.data(), numerical.data(), first, last);
  }
  closeTextFile(table);
}

}  // namespace zandovir
