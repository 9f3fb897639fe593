// Text files: opening by bare name, buffered byte reading with the record rules,
// and the writing side (cut at the first write, CR LF record ends, buffered output).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace zandovir {

enum class FileMode { closed, reading, writing };

// Outcome of the status-returning layer; the run-level operations turn every
// non-ok status into a failure report.
enum class IoStatus { ok, end, error };

struct TextFile {
  // Larger than a 1024-byte block for speed; the bytes on disk and the cut
  // positions do not depend on the size.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  char name[256] = {};
  platform::NativeFile handle;
  platform::FileIdentity identity;
  FileMode mode = FileMode::closed;
  std::uint64_t bufferStart = 0;    // file offset of buffer[0]
  std::size_t bufferCount = 0;      // valid bytes (reading) or pending bytes (writing)
  std::size_t readIndex = 0;        // next byte to hand out (reading)
  bool atEnd = false;               // a read returned no bytes
  bool lastWasLineFeed = true;      // the last byte handed out was an LF (or none yet)
  bool supplyLineEnd = false;       // the reader's LF after a last record without one was handed out
  bool created = false;             // the open found no such file and created it empty
  std::uint64_t recordsTaken = 0;   // records consumed through their LF (the supplied one too)
  platform::SysError lastError = platform::SysError::none;
  unsigned char buffer[kBufferSize];
};

// --- Status layer: never reports, never throws -------------------------------

// Opens `name` as the run does (existing: read-write, read-only, write-only; missing:
// created empty in writing mode). Precondition: file is closed.
platform::SysError tryOpenTextFile(TextFile& file, const char* name, bool* alreadyOpen);
// Hands out the next byte into *byte; `end` when the data are exhausted.
// A last record without LF is followed by one LF that exists only for the reader.
IoStatus tryNextByte(TextFile& file, unsigned char* byte);
// Gives back the byte handed out last (at most one in a row).
void ungetByte(TextFile& file);
// Consumes bytes up to and including the next LF.
IoStatus trySkipRecord(TextFile& file);
// Switches a file that was opened existing (or has been read) to writing: the file
// is cut just after the last byte consumed, so unconsumed buffered bytes go too.
platform::SysError trySwitchToWriting(TextFile& file);
// Writes out what the buffer holds for writing.
platform::SysError tryFlush(TextFile& file);
// Releases the handle without writing anything and leaves the file closed.
platform::SysError tryCloseTextFile(TextFile& file);
// The logical position: just after the last byte consumed or written.
std::uint64_t logicalPosition(const TextFile& file);
// True when a file of that name is open and has been cut or created for writing;
// reads the table only, so that a failure report may ask while the run is failing.
bool isOpenForWriting(const char* name);
// The first file of the table of open files (the exit sequence writes it out and
// closes it, which takes it off); nullptr when none is left.
TextFile* firstOpenFile();

// --- Run layer: every failure ends the run through reportFailure -------------
// (text_file_reports.cpp)

void openTextFile(TextFile& file, const char* name);
unsigned char nextByte(TextFile& file);
void skipRecord(TextFile& file);
void closeTextFile(TextFile& file);

// Slow path of putBytes: switch to writing, or flush a full buffer.
void putBytesSlow(TextFile& file, const char* bytes, std::size_t count);

// Appends bytes; the first call after opening an existing file or after reads
// cuts the file at the logical position.
inline void putBytes(TextFile& file, const char* bytes, std::size_t count) {
  if (file.mode == FileMode::writing && count <= TextFile::kBufferSize - file.bufferCount) {
    std::memcpy(file.buffer + file.bufferCount, bytes, count);
    // The bytes are in place before the count covers them: an interruption that
    // writes the buffer out (writeOutOpenFilesNow) sees the count before or after
    // this append, and either way the bytes it writes are a prefix of the run's.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.bufferCount += count;
    return;
  }
  putBytesSlow(file, bytes, count);
}

// Appends the record end CR LF.
inline void endRecord(TextFile& file) { putBytes(file, "\r\n", 2); }

// Writes every open file's pending bytes at their place in the file, for a process
// ended from outside the run (platform::guardProcess). Safe in a signal handler and
// while the run's thread is held anywhere: no allocation, no lock, and each write
// goes to the buffer's own offset, so writing a buffer the run had just written
// itself puts the same bytes in the same place again.
void writeOutOpenFilesNow();

}  // namespace zandovir
