// Files on Windows: CreateFileA handles that share reading and writing with other
// programs, so the user may keep a file open in an editor while the run uses it.
// Only plain files on a disk are opened, and a symbolic link or junction is never
// followed.
#include <windows.h>

#include "platform/platform.h"

namespace zandovir::platform {
namespace {

// The system's error codes reduced to what the failure reports tell apart; a write
// or a cut that the system refuses for a reason of access is `writeRefused`.
SysError fromError(DWORD error, bool writing) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_INVALID_HANDLE:
      return writing ? SysError::writeRefused : SysError::accessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return SysError::exists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return SysError::notFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return SysError::tooManyFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SysError::diskFull;
    default:
      return SysError::other;
  }
}

HANDLE handleOf(NativeFile file) { return reinterpret_cast<HANDLE>(file.value); }

constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A symbolic link or a junction: a reparse point that stands for another name. Other
// reparse points (files kept by a cloud service, deduplicated files) are the file's
// own data, reached through a filter, and are opened as plain files.
bool redirects(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparseTag);
}

// What stands at a name, looked at without opening it: none for a plain file, and
// *reparse set when the entry is a reparse point that redirects nothing.
SysError kindOfName(const char* name, bool* reparse) {
  *reparse = false;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE) return SysError::none;  // the open says why
  FindClose(search);
  // dwReserved0 holds the reparse tag of a reparse point.
  if (redirects(found.dwFileAttributes, found.dwReserved0)) return SysError::symbolicLink;
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SysError::folder;
  *reparse = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return SysError::none;
}

// The attributes and reparse tag of an open handle; false when the system gives
// neither. Where the tag cannot be had, a reparse point the name did not show
// (`reparseSeen` false) appeared since it was looked at, and counts as a link.
bool attributesOf(HANDLE handle, bool reparseSeen, DWORD* attributes, DWORD* tag) {
  FILE_ATTRIBUTE_TAG_INFO information;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information, sizeof information)) {
    *attributes = information.FileAttributes;
    *tag = information.ReparseTag;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION basic;
  if (!GetFileInformationByHandle(handle, &basic)) return false;
  *attributes = basic.dwFileAttributes;
  *tag = reparseSeen ? 0 : IO_REPARSE_TAG_SYMLINK;
  return true;
}

// What an open handle is: none for a plain file on a disk. The entry may have
// changed since it was looked at: what was opened decides.
SysError kindOfHandle(HANDLE handle, bool reparseSeen) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_PIPE: return SysError::fifo;
    case FILE_TYPE_CHAR: return SysError::device;
    default: return SysError::notRegularFile;
  }
  DWORD attributes = 0;
  DWORD tag = 0;
  if (!attributesOf(handle, reparseSeen, &attributes, &tag)) return SysError::none;
  if (redirects(attributes, tag)) return SysError::symbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SysError::folder;
  return SysError::none;
}

SysError openExisting(const char* name, OpenAccess access, NativeFile* out) {
  bool reparse = false;
  if (SysError kind = kindOfName(name, &reparse); kind != SysError::none) return kind;
  DWORD desired = GENERIC_READ | GENERIC_WRITE;
  if (access == OpenAccess::readOnly) desired = GENERIC_READ;
  if (access == OpenAccess::writeOnly) desired = GENERIC_WRITE;
  // A link is opened as itself, never followed, unless the name was a reparse point
  // that redirects nothing, whose data the filter must supply.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (reparse ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = CreateFileA(name, desired, kShared, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fromError(GetLastError(), false);
  if (SysError kind = kindOfHandle(handle, reparse); kind != SysError::none) {
    CloseHandle(handle);
    return kind;
  }
  out->value = reinterpret_cast<std::intptr_t>(handle);
  return SysError::none;
}

// CREATE_NEW fails on any existing name, a dangling link included. The name is bare:
// a creation refused for access is refused by its folder.
SysError createNew(const char* name, NativeFile* out) {
  const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShared, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const SysError error = fromError(GetLastError(), false);
    return error == SysError::accessDenied ? SysError::folderNotWritable : error;
  }
  out->value = reinterpret_cast<std::intptr_t>(handle);
  return SysError::none;
}

bool exists(const char* name) {
  if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
  // An entry the system will not describe still exists; the open then says why.
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         error != ERROR_INVALID_NAME && error != ERROR_BAD_PATHNAME &&
         error != ERROR_INVALID_DRIVE && error != ERROR_BAD_NETPATH;
}

SysError readBytes(NativeFile file, void* buffer, std::size_t size, std::size_t* got) {
  DWORD count = 0;
  const DWORD asked = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!ReadFile(handleOf(file), buffer, asked, &count, nullptr)) {
    const DWORD error = GetLastError();
    *got = 0;
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return SysError::none;
    return fromError(error, false);
  }
  *got = count;
  return SysError::none;
}

SysError writeBytes(NativeFile file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD asked = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!WriteFile(handleOf(file), bytes, asked, &count, nullptr)) {
      return fromError(GetLastError(), true);
    }
    if (count == 0) return SysError::diskFull;
    bytes += count;
    size -= count;
  }
  return SysError::none;
}

SysError seekTo(NativeFile file, std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handleOf(file), position, nullptr, FILE_BEGIN)) {
    return fromError(GetLastError(), false);
  }
  return SysError::none;
}

// SetEndOfFile cuts at the file pointer; the caller's offset is put back afterwards.
SysError setLength(NativeFile file, std::uint64_t length) {
  const HANDLE handle = handleOf(file);
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER current;
  if (!SetFilePointerEx(handle, zero, &current, FILE_CURRENT)) return fromError(GetLastError(), true);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) return fromError(GetLastError(), true);
  const BOOL cut = SetEndOfFile(handle);
  const DWORD error = cut ? ERROR_SUCCESS : GetLastError();
  SetFilePointerEx(handle, current, nullptr, FILE_BEGIN);
  if (!cut) return fromError(error, true);
  return SysError::none;
}

SysError identify(NativeFile file, FileIdentity* out) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handleOf(file), &information)) {
    return fromError(GetLastError(), false);
  }
  out->volume = information.dwVolumeSerialNumber;
  out->index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
               information.nFileIndexLow;
  return SysError::none;
}

SysError closeFile(NativeFile file) {
  if (!CloseHandle(handleOf(file))) return fromError(GetLastError(), true);
  return SysError::none;
}

SysError currentFolder(char* out, std::size_t capacity) {
  const DWORD size = capacity > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(capacity);
  const DWORD length = GetCurrentDirectoryA(size, out);
  return length == 0 || length >= size ? SysError::other : SysError::none;
  return SysError::none;
}

SysError fileFacts(const char* name, FileFacts* out) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExA(name, GetFileExInfoStandard, &attributes)) return fromError(GetLastError(), false);
  // A link or a folder has no facts of a run's file.
  if ((attributes.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return SysError::notRegularFile;
  }
  FILETIME local;
  SYSTEMTIME time;
  if (!FileTimeToLocalFileTime(&attributes.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) {
    return SysError::other;
  }
  out->size = (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
  out->modified = ClockReading{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
  return SysError::none;
}

SysError freeSpace(const char* folder, std::uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return fromError(GetLastError(), false);
  *bytes = available.QuadPart;
  return SysError::none;
}

}  // namespace

FileOps& fileOps() {
  static FileOps ops{openExisting, createNew, exists,   readBytes, writeBytes, seekTo,       setLength,
                     identify,     closeFile, fileFacts, freeSpace, currentFolder};
  return ops;
}

SysError changeDirectory(const char* folder) {
  if (SetCurrentDirectoryA(folder)) return SysError::none;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return SysError::notFolder;
  }
  return fromError(error, false);
}

}  // namespace zandovir::platform
