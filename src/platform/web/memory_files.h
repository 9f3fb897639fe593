// The case folder in memory, shared by the file table (files.cpp) and the host's
// hand-over (host.cpp). Internal to src/platform/web.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace zandovir::platform::web {

// The bytes of one file, in a block that grows by doubling; a block that cannot
// grow is a full folder, never the end of the process.
struct MemoryFile {
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::uint64_t index = 0;  // its identity in the folder
  bool readOnly = false;    // the host's file may be read, not written

  MemoryFile() = default;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { std::free(bytes); }

  // Makes the file `length` bytes long, new bytes zero; false when memory is short.
  bool resize(std::size_t length) {
    if (length > capacity) {
      std::size_t grown = capacity < 4096 ? 4096 : capacity;
      while (grown < length) grown = grown > SIZE_MAX / 2 ? length : grown * 2;
      void* block = std::realloc(bytes, grown);
      if (block == nullptr) return false;
      bytes = static_cast<unsigned char*>(block);
      capacity = grown;
    }
    if (length > size) std::memset(bytes + size, 0, length - size);
    size = length;
    return true;
  }
};

struct MemoryFolder {
  std::map<std::string, std::shared_ptr<MemoryFile>> files;
  std::uint64_t lastIndex = 0;
};
MemoryFolder& memoryFolder();

}  // namespace zandovir::platform::web
