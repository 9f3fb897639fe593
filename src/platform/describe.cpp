/*
 * Turns each platform error kind into the fixed English phrase a failure report shows. Every kind
 * has its own case, and any value outside the named kinds falls through to the generic
 * input/output wording.
 */
#include "platform/platform.h"

namespace zandovir::platform {

const char* describe(SysError error) {
  switch (error) {
    case SysError::none: return "no error";
    case SysError::accessDenied: return "access refused";
    case SysError::notFound: return "file or folder not found";
    case SysError::tooManyFiles: return "too many open files";
    // createNew opens with O_EXCL, and it reports EEXIST as this kind.
    case SysError::exists: return "the file appeared before it could be created";
    case SysError::diskFull: return "the disk is full";
    // EFBIG maps here; guardProcess ignores SIGXFSZ, so the write fails instead of the signal
    // ending the run.
    case SysError::sizeLimit: return "the file has reached the largest size allowed (file-size limit)";
    case SysError::writeRefused: return "the system refused the write";
    case SysError::other: return "input/output error";
    case SysError::symbolicLink:
      return "it is a symbolic link, which the run does not follow: replace the link with a regular file";
    case SysError::folder:
      return "it is a folder, and the run needs a regular file of that name: rename or move the folder";
    case SysError::fifo: return "it is a FIFO (named pipe), not a regular file: replace it with a regular file";
    case SysError::device: return "it is a device, not a regular file: replace it with a regular file";
    case SysError::notRegularFile: return "it is not a regular file: replace it with a regular file";
    // changeDirectory returns this when chdir fails and stat finds something other than a
    // directory.
    case SysError::notFolder: return "it is not a folder";
    // The report adds which folder (text_file_reports.cpp).
    case SysError::folderNotWritable: return "access refused";
  }
  // Reached only for a value that matches none of the cases, such as an integer cast to SysError.
  return "input/output error";
}

}  // namespace zandovir::platform
