// The labels of a run: its date and time from the clock, and the case label.
#pragma once

#include "records/run_labels.h"
#include "textio/fixed_width.h"

namespace zandovir {

// Reads the clock once and fills dateLabel and timeLabel; an unavailable clock gives
// -2147483647 for all six values.
void buildRunStamp(RunLabels& labels);
// caseLabel = trimmed title, a blank, trimmed dateLabel, cut to 112.
// Precondition: buildRunStamp has filled the date label.
void buildCaseLabel(RunLabels& labels, const char (&title)[100]);

}  // namespace zandovir
