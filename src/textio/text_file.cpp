#include "textio/text_file.h"

#include <atomic>
#include <cstdio>

namespace zandovir {
namespace {

using platform::SysError;

// The table of open files, for the exit sequence of a failure, which must write out
// every buffer wherever the run stopped. The run keeps at most two files open; the
// table leaves room for tests.
constexpr int kMaxOpenFiles = 16;
TextFile* gOpenFiles[kMaxOpenFiles] = {};

// Each file is whole before its slot shows it to writeOutOpenFilesNow.
bool registerFile(TextFile* file) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (TextFile*& slot : gOpenFiles) {
    if (slot == nullptr) {
      slot = file;
      return true;
    }
  }
  return false;
}

void unregisterFile(TextFile* file) {
  for (TextFile*& slot : gOpenFiles) {
    if (slot == file) slot = nullptr;
  }
}

bool identityInUse(const platform::FileIdentity& identity) {
  for (TextFile* slot : gOpenFiles) {
    if (slot != nullptr && slot->identity == identity) return true;
  }
  return false;
}

}  // namespace

SysError trySwitchToWriting(TextFile& file) {
  const std::uint64_t position = logicalPosition(file);
  SysError error = platform::fileOps().seek(file.handle, position);
  if (error == SysError::none) error = platform::fileOps().setLength(file.handle, position);
  if (error != SysError::none) return error;
  // The buffer is emptied before the mode says writing: an interruption in between
  // must not write the bytes read back past the cut.
  file.bufferStart = position;
  file.bufferCount = 0;
  file.readIndex = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  file.mode = FileMode::writing;
  return SysError::none;
}

std::uint64_t logicalPosition(const TextFile& file) {
  return file.mode == FileMode::writing ? file.bufferStart + file.bufferCount
                                        : file.bufferStart + file.readIndex;
}

SysError tryOpenTextFile(TextFile& file, const char* name, bool* alreadyOpen) {
  *alreadyOpen = false;
  const platform::FileOps& ops = platform::fileOps();
  file = TextFile{};
  std::snprintf(file.name, sizeof file.name, "%s", name);
  SysError error = SysError::none;
  if (ops.exists(name)) {
    error = ops.openExisting(name, platform::OpenAccess::readWrite, &file.handle);
    if (error != SysError::none &&
        ops.openExisting(name, platform::OpenAccess::readOnly, &file.handle) == SysError::none) {
      error = SysError::none;
    } else if (error != SysError::none &&
               ops.openExisting(name, platform::OpenAccess::writeOnly, &file.handle) ==
                   SysError::none) {
      error = SysError::none;
    }
    if (error != SysError::none) return error;
    file.mode = FileMode::reading;
  } else {
    error = ops.createNew(name, &file.handle);
    if (error != SysError::none) return error;
    file.mode = FileMode::writing;
    file.created = true;
  }
  platform::FileIdentity identity;
  if (ops.identify(file.handle, &identity) == SysError::none) {
    if (identityInUse(identity)) {
      ops.close(file.handle);
      file.mode = FileMode::closed;
      *alreadyOpen = true;
      return SysError::accessDenied;
    }
    file.identity = identity;
  }
  if (!registerFile(&file)) {
    ops.close(file.handle);
    file.mode = FileMode::closed;
    return SysError::tooManyFiles;
  }
  return SysError::none;
}

IoStatus tryNextByte(TextFile& file, unsigned char* byte) {
  if (file.readIndex == file.bufferCount && !file.atEnd) {
    file.bufferStart += file.bufferCount;
    file.bufferCount = 0;
    file.readIndex = 0;
    std::size_t got = 0;
    const SysError error =
        platform::fileOps().read(file.handle, file.buffer, TextFile::kBufferSize, &got);
    if (error != SysError::none) {
      file.lastError = error;
      return IoStatus::error;
    }
    if (got == 0) file.atEnd = true;
    file.bufferCount = got;
  }
  if (file.readIndex < file.bufferCount) {
    *byte = file.buffer[file.readIndex++];
    file.lastWasLineFeed = *byte == '\n';
    if (*byte == '\n') ++file.recordsTaken;
    return IoStatus::ok;
  }
  // A last record without its LF is still complete: the reader sees one LF that
  // is not in the file and never counts in positions.
  if (!file.lastWasLineFeed && !file.supplyLineEnd) {
    file.supplyLineEnd = true;
    ++file.recordsTaken;
    *byte = '\n';
    return IoStatus::ok;
  }
  return IoStatus::end;
}

void ungetByte(TextFile& file) {
  if (file.supplyLineEnd && file.readIndex == file.bufferCount) {
    file.supplyLineEnd = false;  // the supplied LF is handed out again
    --file.recordsTaken;
    return;
  }
  if (file.readIndex > 0 && file.buffer[--file.readIndex] == '\n') --file.recordsTaken;
}

IoStatus trySkipRecord(TextFile& file) {
  unsigned char byte = 0;
  for (;;) {
    // Scan the buffer directly: records of plot scripts and remarks can be long.
    const unsigned char* start = file.buffer + file.readIndex;
    const std::size_t available = file.bufferCount - file.readIndex;
    if (available > 0) {
      const void* lineFeed = std::memchr(start, '\n', available);
      if (lineFeed != nullptr) {
        file.readIndex += static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - start) + 1;
        file.lastWasLineFeed = true;
        ++file.recordsTaken;
        return IoStatus::ok;
      }
      file.readIndex = file.bufferCount;
      file.lastWasLineFeed = false;
    }
    const IoStatus status = tryNextByte(file, &byte);
    if (status != IoStatus::ok) return status;
    if (byte == '\n') return IoStatus::ok;
  }
}

SysError tryFlush(TextFile& file) {
  if (file.mode != FileMode::writing || file.bufferCount == 0) return SysError::none;
  const std::size_t count = file.bufferCount;
  const SysError error = platform::fileOps().write(file.handle, file.buffer, count);
  if (error != SysError::none) {
    file.lastError = error;
    return error;
  }
  // The count goes to zero before the start moves on: an interruption between the
  // write and here writes the same bytes at the same offset once more, and one
  // between the two stores writes nothing.
  file.bufferCount = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  file.bufferStart += count;
  return SysError::none;
}

SysError tryCloseTextFile(TextFile& file) {
  // Out of the table before the handle goes, so that an interruption never writes
  // through a closed handle.
  unregisterFile(&file);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const SysError error = platform::fileOps().close(file.handle);
  file.mode = FileMode::closed;
  return error;
}

TextFile* firstOpenFile() {
  for (TextFile* slot : gOpenFiles) {
    if (slot != nullptr) return slot;
  }
  return nullptr;
}

bool isOpenForWriting(const char* name) {
  for (const TextFile* slot : gOpenFiles) {
    if (slot != nullptr && slot->mode == FileMode::writing && std::strcmp(slot->name, name) == 0) return true;
  }
  return false;
}

void writeOutOpenFilesNow() {
  // Seek and write are plain system calls on every platform (write(2), WriteFile).
  // A failing write is not reported: the process is ending and has nowhere to say it.
  const platform::FileOps& ops = platform::fileOps();
  for (TextFile* file : gOpenFiles) {
    if (file == nullptr || file->mode != FileMode::writing || file->bufferCount == 0) continue;
    if (ops.seek(file->handle, file->bufferStart) != SysError::none) continue;
    ops.write(file->handle, file->buffer, file->bufferCount);
  }
}


}  // namespace zandovir
