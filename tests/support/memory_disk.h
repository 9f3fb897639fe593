// An in-memory file table for the tests and the fuzz targets: the platform's
// FileOps pointed at byte strings, with reads that may hand out fewer bytes than
// asked for, as a real system may, and any operation failing at any call on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandovir::test {

// The operations of the file table, in its order.
enum class DiskOperation { openExisting, createNew, read, write, seek, setLength, identify, close, count };

// The call number `call` (from 0) of `operation` fails with `error`, changing nothing.
struct DiskFault {
  DiskOperation operation;
  long call;
  platform::SysError error;
};

struct MemoryDisk {
  std::map<std::string, std::string> files;
  std::size_t chunk = 0;  // most bytes one read call hands out; 0: as many as asked
  long failingRead = -1;  // number (from 0) of the read call that fails; -1: none
  long readCalls = 0;
  std::vector<DiskFault> faults;
  long calls[static_cast<int>(DiskOperation::count)] = {};  // calls made so far, per operation
  std::string folder = "/cases/barra";  // what currentFolder answers
  struct Handle {
    std::string name;
    std::uint64_t offset = 0;
    bool open = false;
  };
  std::vector<Handle> handles;
  // Every file's last change, as fileFacts reports it; the free space of the disk.
  platform::ClockReading modified{2026, 12, 12, 21, 40, 5};
  std::uint64_t freeBytes = UINT64_MAX;
};

// The one disk of the process: the file table holds plain function pointers, so
// the functions below find it here.
inline MemoryDisk& memoryDisk() {
  static MemoryDisk instance;
  return instance;
}

namespace memory_disk_detail {

using platform::NativeFile;
using platform::SysError;

// Counts a call of the operation and returns the error a fault asks of it (none
// when no fault names this call).
inline SysError injected(DiskOperation operation) {
  MemoryDisk& d = memoryDisk();
  const long call = d.calls[static_cast<int>(operation)]++;
  for (const DiskFault& fault : d.faults) {
    if (fault.operation == operation && fault.call == call) return fault.error;
  }
  return SysError::none;
}

inline MemoryDisk::Handle* handleOf(NativeFile file) {
  MemoryDisk& d = memoryDisk();
  if (file.value < 0 || static_cast<std::size_t>(file.value) >= d.handles.size()) return nullptr;
  MemoryDisk::Handle& handle = d.handles[static_cast<std::size_t>(file.value)];
  return handle.open ? &handle : nullptr;
}

inline NativeFile newHandle(const char* name) {
  memoryDisk().handles.push_back(MemoryDisk::Handle{name, 0, true});
  return NativeFile{static_cast<std::intptr_t>(memoryDisk().handles.size() - 1)};
}

inline SysError openExisting(const char* name, platform::OpenAccess, NativeFile* out) {
  if (SysError error = injected(DiskOperation::openExisting); error != SysError::none) return error;
  if (memoryDisk().files.count(name) == 0) return SysError::notFound;
  *out = newHandle(name);
  return SysError::none;
}

inline SysError createNew(const char* name, NativeFile* out) {
  if (SysError error = injected(DiskOperation::createNew); error != SysError::none) return error;
  if (memoryDisk().files.count(name) != 0) return SysError::exists;
  memoryDisk().files[name] = "";
  *out = newHandle(name);
  return SysError::none;
}

inline bool exists(const char* name) { return memoryDisk().files.count(name) != 0; }

inline SysError read(NativeFile file, void* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  MemoryDisk& d = memoryDisk();
  if (d.readCalls++ == d.failingRead) return SysError::other;
  if (SysError error = injected(DiskOperation::read); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::accessDenied;
  const std::string& bytes = d.files[handle->name];
  std::size_t count = handle->offset < bytes.size() ? bytes.size() - static_cast<std::size_t>(handle->offset) : 0;
  if (count > size) count = size;
  if (d.chunk != 0 && count > d.chunk) count = d.chunk;
  if (count > 0) std::memcpy(buffer, bytes.data() + handle->offset, count);
  handle->offset += count;
  *got = count;
  return SysError::none;
}

inline SysError write(NativeFile file, const void* data, std::size_t size) {
  if (SysError error = injected(DiskOperation::write); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::writeRefused;
  std::string& bytes = memoryDisk().files[handle->name];
  const std::size_t end = static_cast<std::size_t>(handle->offset) + size;
  if (bytes.size() < end) bytes.resize(end);
  if (size > 0) std::memcpy(bytes.data() + handle->offset, data, size);
  handle->offset = end;
  return SysError::none;
}

inline SysError seek(NativeFile file, std::uint64_t offset) {
  if (SysError error = injected(DiskOperation::seek); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::accessDenied;
  handle->offset = offset;
  return SysError::none;
}

inline SysError setLength(NativeFile file, std::uint64_t length) {
  if (SysError error = injected(DiskOperation::setLength); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::writeRefused;
  memoryDisk().files[handle->name].resize(static_cast<std::size_t>(length));
  return SysError::none;
}

inline SysError identify(NativeFile file, platform::FileIdentity* out) {
  if (SysError error = injected(DiskOperation::identify); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::accessDenied;
  out->volume = 7;
  out->index = std::hash<std::string>{}(handle->name) | 1u;
  return SysError::none;
}

inline SysError close(NativeFile file) {
  if (SysError error = injected(DiskOperation::close); error != SysError::none) return error;
  MemoryDisk::Handle* handle = handleOf(file);
  if (handle == nullptr) return SysError::accessDenied;
  handle->open = false;
  return SysError::none;
}

inline SysError currentFolder(char* out, std::size_t capacity) {
  const std::string& folder = memoryDisk().folder;
  if (folder.size() >= capacity) return SysError::other;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return SysError::none;
}

inline SysError fileFacts(const char* name, platform::FileFacts* out) {
  const auto file = memoryDisk().files.find(name);
  if (file == memoryDisk().files.end()) return SysError::notFound;
  out->size = file->second.size();
  out->modified = memoryDisk().modified;
  return SysError::none;
}

inline SysError freeSpace(const char*, std::uint64_t* bytes) {
  *bytes = memoryDisk().freeBytes;
  return SysError::none;
}

}  // namespace memory_disk_detail

// The file table of the memory disk.
inline platform::FileOps memoryDiskOps() {
  namespace d = memory_disk_detail;
  return platform::FileOps{d::openExisting, d::createNew, d::exists,   d::read,      d::write,     d::seek,
                           d::setLength,    d::identify,  d::close,    d::fileFacts, d::freeSpace, d::currentFolder};
}

// Starts afresh: no files, no handles, whole reads, no failing call.
inline void resetMemoryDisk() { memoryDisk() = MemoryDisk{}; }

// Points the process's file table at the memory disk, emptied, until the guard
// ends; then the table is as it was.
struct MemoryDiskInUse {
  platform::FileOps saved = platform::fileOps();
  MemoryDiskInUse() {
    platform::fileOps() = memoryDiskOps();
    resetMemoryDisk();
  }
  ~MemoryDiskInUse() { platform::fileOps() = saved; }
  MemoryDiskInUse(const MemoryDiskInUse&) = delete;
  MemoryDiskInUse& operator=(const MemoryDiskInUse&) = delete;
};

}  // namespace zandovir::test
