// The five files a run writes (saida.txt and the four tables): how large they will
// be and whether they fit, the progress of their writing on a long run, and what a
// failure leaves of them.
#pragma once

#include <cstdint>

namespace zandovir {

// The files of a run, in the order it writes them.
enum class RunFile { report, temperature, displacement, strain, stress };
inline constexpr int kRunFileCount = 5;
const char* runFileName(RunFile file);

// The bytes the run's files hold after a run of nodeCount nodes: the report's fixed
// records and rows, and four tables of one row a node. Precondition: nodeCount >= 0.
std::uint64_t runFileBytes(std::int32_t nodeCount);

// Before any file is written: notes what the five files are (missing, or their size
// and last change), tells how large the run's files will be when that passes 1 GB,
// and warns when they will not fit in the free space of the folder's file system
// (the bytes of the files they replace counted as free).
void surveyRunFiles(std::int32_t nodeCount);

// From now on a failure report says what it leaves: the files it cut short and
// those left from an earlier run (surveyRunFiles has noted them).
void tellWhatFailuresLeave();
// The run begins writing `file`, or has written it whole.
void beginRunFile(RunFile file);
void endRunFile(RunFile file);

// A progress line (the table and its percentage) while the run writes its tables,
// once the run has worked about a second, the time it waited for the editor or a
// viewer aside (between pauseProgressClock and resumeProgressClock). The line goes
// at the end of each table.
void watchTableProgress();
void pauseProgressClock();
void resumeProgressClock();

}  // namespace zandovir
