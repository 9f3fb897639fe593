// Files in memory: the case folder is a table of names and bytes that the host fills
// before the run and takes back after it (host.cpp). One folder, no subfolders; a
// handle is an index into the table of open files.
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/web/host.h"
#include "platform/web/memory_files.h"

namespace zandovir::platform {
namespace web {

// Never destroyed: the hand-over at exit reads it after static objects are gone.
MemoryFolder& memoryFolder() {
  static MemoryFolder& folder = *new MemoryFolder;
  return folder;
}

}  // namespace web

namespace {

using web::MemoryFile;
using web::memoryFolder;

// An open file: the file it reads and writes, its offset and what it may do.
struct OpenFile {
  std::shared_ptr<MemoryFile> file;
  std::uint64_t offset = 0;
  bool canRead = true;
  bool canWrite = true;
};

// Open files by handle; a closed one leaves an empty slot.
std::vector<OpenFile>& openFiles() {
  static std::vector<OpenFile>& files = *new std::vector<OpenFile>;
  return files;
}

// The open file of a handle, or null for a handle that is not open.
OpenFile* lookUp(NativeFile file) {
  std::vector<OpenFile>& files = openFiles();
  if (file.value < 0 || static_cast<std::size_t>(file.value) >= files.size()) return nullptr;
  OpenFile& open = files[static_cast<std::size_t>(file.value)];
  return open.file ? &open : nullptr;
}

NativeFile remember(OpenFile open) {
  std::vector<OpenFile>& files = openFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file) {
      files[i] = std::move(open);
      return NativeFile{static_cast<std::intptr_t>(i)};
    }
  }
  files.push_back(std::move(open));
  return NativeFile{static_cast<std::intptr_t>(files.size() - 1)};
}

SysError openExisting(const char* name, OpenAccess access, NativeFile* out) {
  auto found = memoryFolder().files.find(name);
  if (found == memoryFolder().files.end()) return SysError::notFound;
  if (found->second->readOnly && access != OpenAccess::readOnly) return SysError::accessDenied;
  *out = remember(OpenFile{found->second, 0, access != OpenAccess::writeOnly, access != OpenAccess::readOnly});
  return SysError::none;
}

SysError createNew(const char* name, NativeFile* out) {
  if (memoryFolder().files.count(name) != 0) return SysError::exists;
  auto file = std::make_shared<MemoryFile>();
  file->index = ++memoryFolder().lastIndex;
  memoryFolder().files.emplace(name, file);
  *out = remember(OpenFile{file, 0, true, true});
  return SysError::none;
}

bool exists(const char* name) { return memoryFolder().files.count(name) != 0; }

SysError readBytes(NativeFile file, void* buffer, std::size_t size, std::size_t* got) {
  OpenFile* open = lookUp(file);
  if (open == nullptr || !open->canRead) return SysError::accessDenied;
  const MemoryFile& bytes = *open->file;
  const std::uint64_t left = open->offset < bytes.size ? bytes.size - open->offset : 0;
  const std::size_t count = left < size ? static_cast<std::size_t>(left) : size;
  if (count > 0) std::memcpy(buffer, bytes.bytes + open->offset, count);
  open->offset += count;
  *got = count;
  return SysError::none;
}

SysError writeBytes(NativeFile file, const void* data, std::size_t size) {
  OpenFile* open = lookUp(file);
  if (open == nullptr || !open->canWrite) return SysError::accessDenied;
  MemoryFile& bytes = *open->file;
  const std::uint64_t end = open->offset + size;
  // A folder in memory is full when memory is: the write fails as on a full disk.
  if (end > SIZE_MAX) return SysError::diskFull;
  if (end > bytes.size && !bytes.resize(static_cast<std::size_t>(end))) return SysError::diskFull;
  if (size > 0) std::memcpy(bytes.bytes + open->offset, data, size);
  open->offset = end;
  return SysError::none;
}

SysError seekTo(NativeFile file, std::uint64_t offset) {
  OpenFile* open = lookUp(file);
  if (open == nullptr) return SysError::accessDenied;
  open->offset = offset;
  return SysError::none;
}

SysError setLength(NativeFile file, std::uint64_t length) {
  OpenFile* open = lookUp(file);
  if (open == nullptr || !open->canWrite) return SysError::accessDenied;
  if (length > SIZE_MAX || !open->file->resize(static_cast<std::size_t>(length))) return SysError::diskFull;
  return SysError::none;
}

SysError identify(NativeFile file, FileIdentity* out) {
  OpenFile* open = lookUp(file);
  if (open == nullptr) return SysError::accessDenied;
  *out = FileIdentity{1, open->file->index};
  return SysError::none;
}

SysError closeFile(NativeFile file) {
  OpenFile* open = lookUp(file);
  if (open == nullptr) return SysError::accessDenied;
  *open = OpenFile{};
  return SysError::none;
}

}  // namespace

FileOps& fileOps() {
  static FileOps ops{openExisting, createNew, exists, readBytes, writeBytes, seekTo, setLength, identify, closeFile};
  return ops;
}

// The case folder is the one the host filled; -C names it, and the host tells
// whether the folder it was given could be entered.
SysError changeDirectory(const char*) { return web::hostSettings().folderError; }

}  // namespace zandovir::platform
