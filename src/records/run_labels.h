// The texts that mark a run: its date and time, and the case label. Fixed-width
// fields, blank-padded on the right, not terminated.
#pragma once

namespace zandovir {

struct RunLabels {
  char dateLabel[12];
  char timeLabel[8];
  char caseLabel[112];
};

}  // namespace zandovir
