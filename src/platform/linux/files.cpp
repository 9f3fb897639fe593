// Files on Linux: plain descriptors. Shared access is the default there. Only regular
// files are opened, and a name is never followed when it is a symbolic link.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/linux/interrupted.h"

namespace zandovir::platform {
namespace {

SysError fromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBADF:
      return SysError::accessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return SysError::notFound;
    case EMFILE:
    case ENFILE:
      return SysError::tooManyFiles;
    case EEXIST:
      return SysError::exists;
    case ENOSPC:
    case EDQUOT:
      return SysError::diskFull;
    case EFBIG:
      return SysError::sizeLimit;
    default:
      return SysError::other;
  }
}

int fd(NativeFile file) { return static_cast<int>(file.value); }

// What stands at a name, for the entries the run refuses: none for a regular file.
SysError kindOf(mode_t mode) {
  if (S_ISREG(mode)) return SysError::none;
  if (S_ISLNK(mode)) return SysError::symbolicLink;
  if (S_ISDIR(mode)) return SysError::folder;
  if (S_ISFIFO(mode)) return SysError::fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return SysError::device;
  return SysError::notRegularFile;
}

// The open file is a regular one, now in blocking mode, or it is closed and its
// kind (or the failure) returned. The entry may have changed since it was looked at:
// what was opened decides.
SysError keepOnlyRegular(int descriptor) {
  struct stat opened {};
  SysError error = fstat(descriptor, &opened) == 0 ? kindOf(opened.st_mode) : fromErrno(errno);
  if (error == SysError::none) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) error = fromErrno(errno);
  }
  if (error != SysError::none) close(descriptor);
  return error;
}

SysError openExisting(const char* name, OpenAccess access, NativeFile* out) {
  // The kind is looked at first, so that a device is never opened at all.
  struct stat entry {};
  if (lstat(name, &entry) == 0) {
    if (SysError kind = kindOf(entry.st_mode); kind != SysError::none) return kind;
  }
  // O_NOFOLLOW refuses a link put there since; O_NONBLOCK keeps the open of a FIFO
  // put there since from waiting for its other end.
  int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  switch (access) {
    case OpenAccess::readWrite: flags |= O_RDWR; break;
    case OpenAccess::readOnly: flags |= O_RDONLY; break;
    case OpenAccess::writeOnly: flags |= O_WRONLY; break;
  }
  const int descriptor = retryInterrupted([&] { return open(name, flags); });
  if (descriptor < 0) return errno == ELOOP ? SysError::symbolicLink : fromErrno(errno);
  if (SysError error = keepOnlyRegular(descriptor); error != SysError::none) return error;
  out->value = descriptor;
  return SysError::none;
}

// O_EXCL never follows a link, not even a dangling one; O_NOFOLLOW says so again.
// The name is bare: a creation refused for access is refused by its folder.
SysError createNew(const char* name, NativeFile* out) {
  const int descriptor = retryInterrupted(
      [&] { return open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666); });
  if (descriptor < 0) {
    const SysError error = fromErrno(errno);
    return error == SysError::accessDenied ? SysError::folderNotWritable : error;
  }
  out->value = descriptor;
  return SysError::none;
}

bool exists(const char* name) {
  struct stat status {};
  return lstat(name, &status) == 0;
}

SysError readBytes(NativeFile file, void* buffer, std::size_t size, std::size_t* got) {
  const ssize_t count = retryInterrupted([&] { return read(fd(file), buffer, size); });
  if (count < 0) {
    *got = 0;
    return errno == EBADF ? SysError::accessDenied : fromErrno(errno);
  }
  *got = static_cast<std::size_t>(count);
  return SysError::none;
}

SysError writeBytes(NativeFile file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t count = retryInterrupted([&] { return write(fd(file), bytes, size); });
    if (count < 0) {
      // A descriptor opened for reading only cannot take the write: refused.
      return errno == EBADF ? SysError::writeRefused : fromErrno(errno);
    }
    if (count == 0) return SysError::diskFull;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return SysError::none;
}

SysError seekTo(NativeFile file, std::uint64_t offset) {
  if (lseek(fd(file), static_cast<off_t>(offset), SEEK_SET) < 0) return fromErrno(errno);
  return SysError::none;
}

SysError setLength(NativeFile file, std::uint64_t length) {
  const int result = retryInterrupted([&] { return ftruncate(fd(file), static_cast<off_t>(length)); });
  if (result < 0) {
    return (errno == EBADF || errno == EINVAL) ? SysError::writeRefused : fromErrno(errno);
  }
  return SysError::none;
}

SysError identify(NativeFile file, FileIdentity* out) {
  struct stat status {};
  if (fstat(fd(file), &status) != 0) return fromErrno(errno);
  out->volume = static_cast<std::uint64_t>(status.st_dev);
  out->index = static_cast<std::uint64_t>(status.st_ino);
  return SysError::none;
}

SysError closeFile(NativeFile file) {
  if (close(fd(file)) != 0 && errno != EINTR) return fromErrno(errno);
  return SysError::none;
}

SysError currentFolder(char* out, std::size_t capacity) {
  if (capacity == 0 || getcwd(out, capacity) == nullptr) return SysError::other;
  return SysError::none;
}

SysError fileFacts(const char* name, FileFacts* out) {
  // The entry itself: a link or anything but a regular file has no facts of a run's file.
  struct stat status {};
  if (lstat(name, &status) != 0) return fromErrno(errno);
  if (!S_ISREG(status.st_mode)) return SysError::notRegularFile;
  const time_t seconds = status.st_mtim.tv_sec;
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return SysError::other;
  out->size = static_cast<std::uint64_t>(status.st_size);
  out->modified = ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour,        local.tm_min,     local.tm_sec};
  return SysError::none;
}

// The blocks free to a user without privileges, as df shows them.
SysError freeSpace(const char* folder, std::uint64_t* bytes) {
  struct statvfs status {};
  if (retryInterrupted([&] { return statvfs(folder, &status); }) != 0) return fromErrno(errno);
  *bytes = static_cast<std::uint64_t>(status.f_bavail) * static_cast<std::uint64_t>(status.f_frsize);
  return SysError::none;
}

}  // namespace

FileOps& fileOps() {
  static FileOps ops{openExisting, createNew, exists,   readBytes, writeBytes, seekTo,       setLength,
                     identify,     closeFile, fileFacts, freeSpace, currentFolder};
  return ops;
}

SysError changeDirectory(const char* folder) {
  if (chdir(folder) == 0) return SysError::none;
  const int error = errno;
  struct stat status {};
  if (stat(folder, &status) == 0 && !S_ISDIR(status.st_mode)) return SysError::notFolder;
  return fromErrno(error);
}

}  // namespace zandovir::platform
