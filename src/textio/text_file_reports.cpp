// The run layer of text files: every failure of an open, read, write or close ends
// the run through reportFailure.
#include <atomic>
#include <cstring>

#include "textio/failure.h"
#include "textio/text_file.h"

namespace zandovir {
namespace {

using platform::SysError;

FailureCode openFailure(SysError error) {
  switch (error) {
    case SysError::exists: return FailureCode::openNameTaken;
    case SysError::notFound: return FailureCode::openNotFound;
    case SysError::tooManyFiles: return FailureCode::openTooManyFiles;
    default: return FailureCode::openFailed;
  }
}

// A file-size limit is a full medium for that file.
bool isFullMedium(SysError error) { return error == SysError::diskFull || error == SysError::sizeLimit; }

FailureCode writeFailure(SysError error) {
  return isFullMedium(error) ? FailureCode::writeDiskFull : FailureCode::writeFailed;
}

FailureCode closeFailure(SysError error) {
  return isFullMedium(error) ? FailureCode::closeFailedDiskFull : FailureCode::closeFailed;
}

[[noreturn]] void failFile(FailureCode code, const TextFile& file, SysError error) {
  reportFailure(code, FailureDetail{file.name, error});
}

// Ends the run for a read that did not succeed: end of the data or a system error.
void failRead(TextFile& file, IoStatus status) {
  if (status == IoStatus::end) reportFailure(FailureCode::readPastEnd, FailureDetail{file.name});
  if (status == IoStatus::error) failFile(FailureCode::readFailed, file, file.lastError);
}

}  // namespace

void openTextFile(TextFile& file, const char* name) {
  bool alreadyOpen = false;
  const SysError error = tryOpenTextFile(file, name, &alreadyOpen);
  if (alreadyOpen) reportFailure(FailureCode::openAlreadyOpen, FailureDetail{name});
  if (error != SysError::none) reportFailure(openFailure(error), FailureDetail{name, error});
}

unsigned char nextByte(TextFile& file) {
  unsigned char byte = 0;
  failRead(file, tryNextByte(file, &byte));
  return byte;
}

void skipRecord(TextFile& file) { failRead(file, trySkipRecord(file)); }

void putBytesSlow(TextFile& file, const char* bytes, std::size_t count) {
  if (file.mode == FileMode::reading) {
    const SysError error = trySwitchToWriting(file);
    if (error != SysError::none) {
      file.mode = FileMode::closed;  // nothing of this file is written at exit
      failFile(writeFailure(error), file, error);
    }
  }
  while (count > 0) {
    if (file.bufferCount == TextFile::kBufferSize) {
      const SysError error = tryFlush(file);
      if (error != SysError::none) {
        file.bufferCount = 0;  // these bytes cannot reach the disk; do not retry at exit
        failFile(writeFailure(error), file, error);
      }
    }
    std::size_t take = TextFile::kBufferSize - file.bufferCount;
    if (take > count) take = count;
    std::memcpy(file.buffer + file.bufferCount, bytes, take);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // bytes first, then the count
    file.bufferCount += take;
    bytes += take;
    count -= take;
  }
}

void closeTextFile(TextFile& file) {
  if (file.mode == FileMode::closed) return;
  const SysError flushError = tryFlush(file);
  if (flushError != SysError::none) {
    file.bufferCount = 0;
    failFile(closeWriteFailure(flushError), file, flushError);
  }
  const SysError closeError = tryCloseTextFile(file);
  if (closeError != SysError::none) failFile(closeFailure(closeError), file, closeError);
}

}  // namespace zandovir
