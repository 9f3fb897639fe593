// The run layer of text files: every failure of an open, read, write or close ends
// the run through reportFailure.
#include <atomic>
#include <cstdio>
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

// A folder's path as a report shows it: a control byte in a name (a folder unpacked
// from someone's archive) is written \xNN, never sent to the terminal. Returns out.
const char* shownPath(const char* path, char* out, std::size_t capacity) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t length = 0;
  for (const char* at = path; *at != '\0' && length + 5 <= capacity; ++at) {
    const unsigned char byte = static_cast<unsigned char>(*at);
    if (byte >= 0x20 && byte != 0x7F) {
      out[length++] = *at;
    } else {
      const char escaped[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
      std::memcpy(out + length, escaped, sizeof escaped);
      length += sizeof escaped;
    }
  }
  out[length] = '\0';
  return out;
}

// The hint of a folder that refuses a new file: which folder, and what to do.
void composeFolderNote(char* out, std::size_t capacity) {
  char folder[512];
  char shown[512];
  const platform::FileOps& ops = platform::fileOps();
  const bool known = ops.currentFolder != nullptr && ops.currentFolder(folder, sizeof folder) == SysError::none;
  std::snprintf(out, capacity, "the folder %s cannot be written: make it writable, or copy the case to a folder "
                "you may write", known ? shownPath(folder, shown, sizeof shown) : "of the case");
}

}  // namespace

void openTextFile(TextFile& file, const char* name) {
  bool alreadyOpen = false;
  const SysError error = tryOpenTextFile(file, name, &alreadyOpen);
  if (alreadyOpen) reportFailure(FailureCode::openAlreadyOpen, FailureDetail{name});
  if (error == SysError::none) return;
  FailureDetail detail{name, error};
  // A file that cannot be made where the folder refuses it: the folder is the cause.
  char note[640];
  if (error == SysError::folderNotWritable) {
    composeFolderNote(note, sizeof note);
    detail.note = note;
  }
  reportFailure(openFailure(error), detail);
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
