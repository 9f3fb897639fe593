// The one seam between ZANDOVIR and the operating system. Everything the run
// takes from the platform goes through the tables below; the linux/, win32/ and web/
// folders fill them in, and tests may swap single entries for failing stubs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandovir::platform {

// Why a system call failed, reduced to the distinctions the failure reports make.
enum class SysError {
  none,
  accessDenied,   // permissions, read-only medium, a directory, a lock or share conflict
  notFound,       // the file or a folder on its path does not exist
  tooManyFiles,   // the process or the system has no handle left
  exists,         // exclusive creation met an existing name
  diskFull,       // no space (or quota) left for the bytes
  sizeLimit,      // the file would pass the largest size allowed to it (ulimit -f)
  writeRefused,   // the system refused the write for a reason of access
  other,          // anything else; still a failure
  // What stands at a name where a regular file is needed. The run reads and writes
  // only regular files of the case folder, and never through a link: a received
  // case folder must not send its writes elsewhere, nor hang the run on a pipe.
  symbolicLink,   // a symbolic link (or another reparse point), never followed
  folder,         // a folder
  fifo,           // a FIFO (named pipe)
  device,         // a character or block device
  notRegularFile, // any other kind of entry (a socket)
  // Where a folder is needed, or where a folder refuses a new file.
  notFolder,          // the name exists and is no folder
  folderNotWritable,  // a new file cannot be made: its folder may not be written
};

// A short human text for a SysError, for the failure messages.
const char* describe(SysError error);

// An open file of the platform; value is an fd or a HANDLE.
struct NativeFile {
  std::intptr_t value = -1;
};

enum class OpenAccess { readWrite, readOnly, writeOnly };

struct FileFacts;

// Identity of a file on disk (device and inode, or volume and file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileOps {
  // Opens an existing regular file without cutting it, sharing reading and writing.
  // The name is not followed when it is a link, and nothing else is opened in a way
  // that could wait or act: a link, folder, FIFO or device is refused by its kind.
  SysError (*openExisting)(const char* name, OpenAccess access, NativeFile* out);
  // Creates a new empty file for reading and writing; an existing name (a dangling
  // link too, which is never followed) is `exists`; a folder that refuses the new
  // file is `folderNotWritable`.
  SysError (*createNew)(const char* name, NativeFile* out);
  // True when the name exists in the file system (any kind of entry).
  bool (*exists)(const char* name);
  // Reads up to `size` bytes at the current offset; *got = 0 at the end.
  SysError (*read)(NativeFile file, void* buffer, std::size_t size, std::size_t* got);
  // Writes all `size` bytes at the current offset or fails.
  SysError (*write)(NativeFile file, const void* data, std::size_t size);
  // Moves the offset to an absolute position.
  SysError (*seek)(NativeFile file, std::uint64_t offset);
  // Sets the length of the file (cuts or extends).
  SysError (*setLength)(NativeFile file, std::uint64_t length);
  // The identity of an open file.
  SysError (*identify)(NativeFile file, FileIdentity* out);
  // Releases the handle.
  SysError (*close)(NativeFile file);
  // A file's size and the local date and time of the last change of its bytes.
  SysError (*fileFacts)(const char* name, FileFacts* out);
  // The bytes the file system of `folder` still has for this user's files.
  SysError (*freeSpace)(const char* folder, std::uint64_t* bytes);
  // The absolute path of the current folder into out (zero-terminated); fails
  // (`other`) when it does not fit in capacity bytes or cannot be known. Only the
  // failure reports use it; a platform without folders leaves it null.
  SysError (*currentFolder)(char* out, std::size_t capacity) = nullptr;
};

// The process's file table; tests may replace entries and must restore them.
FileOps& fileOps();

// Makes `folder` the current folder of the process, for a run in another case folder;
// a name that exists but is no folder is `notFolder`.
SysError changeDirectory(const char* folder);

// One reading of the local calendar date and wall-clock time.
struct ClockReading {
  std::int32_t year, month, day, hour, minute, second;
};

// What fileFacts tells of a file.
struct FileFacts {
  std::uint64_t size = 0;
  ClockReading modified{};  // local time, to the second
};

struct ClockOps {
  // Fills *out and returns true, or returns false when no clock is available.
  bool (*readLocal)(ClockReading* out);
};
ClockOps& clockOps();

// The system command interpreter: runs one zero-terminated command line and
// waits until the interpreter ends. Returns its exit code, -1 when it could not start.
int runInterpreter(const char* commandLine);

// The text-window shell: caption, status line, boxes and exit modes.

// A run for scripts: from now on the shell never opens, reads or writes the
// terminal; the caption and the status are not shown, a failure box goes to standard
// error alone and the exit prompt is not asked. The Windows shell keeps its windows.
void setBatchMode(bool batch);

// True when the user's text (the locale's character set) is UTF-8, so that texts of
// code page 1252 are shown converted.
bool textIsUtf8();
enum class ExitMode : int { askBeforeClosing = 1, closeWithoutAsking = 2, stayOpen = 3 };

// Sets the caption of the frame window; false when there is none to set.
bool setCaption(const char* text);
// Shows the status line text.
void setStatus(const char* text);
// Shows one line of notice about the case (a warning, a line left unread) where the
// user sees the run: standard error on a terminal, the frame's window on Windows.
// The run goes on; nothing waits for an answer.
void showNotice(const char* text);
// Shows `text` as the one line of progress of a long run, in place of the one
// before; an empty text takes it away. On a terminal only: never for a run for
// scripts nor where standard error is not a terminal; a notice or a box first takes
// the line away. The Windows frame shows it on its status line.
void showProgress(const char* text);
// Shows every notice of the run again, in one block, where they may have scrolled
// away: on a terminal (standard error), at the end of a run or before its failure
// report. The Windows frame keeps them in its window and shows nothing more.
// Allocates nothing: the failure report calls it from the trap handler.
void repeatNotices();
// Shows a failure box (stop icon, OK) and waits for the user where one can answer.
void showFailureBox(const char* caption, const char* text);
// The exit prompt after a failure: caption, text, Yes/No with No the default.
// Returns when the window may close (after Yes, or after the user closed it on No).
// A terminal has no window to keep: it asks nothing, the box's Enter was enough.
void exitPrompt(const char* caption, const char* text);
// Asks for an exit mode; any value other than 1, 2 or 3 is refused (returns false).
bool requestExitMode(int mode);
// The base name of the program file, without folder and extension.
const char* programName();
// Ends the process at once with the given code; buffers are the caller's business.
[[noreturn]] void terminateProcess(int code);

// Writes out what the run has produced so far, for a process ended from outside
// the run. It runs in a signal handler (POSIX) or while the run's thread is held
// (Windows): it may allocate nothing, take no lock and call only the file table.
using WriteOutHandler = void (*)();

// Prepares the process before its first file is opened: the standard descriptors
// are open (on the null device where they were closed), so that no file of the run
// takes their place; a file-size limit makes the write fail instead of ending the
// process; and an interruption from outside (POSIX: SIGINT, SIGTERM, SIGHUP that
// are not ignored; Windows: the frame window closed or the session ending while
// the run works) calls `writeOut` before the process ends as it would have.
void guardProcess(WriteOutHandler writeOut);

// Memory the process can really use, in bytes (limits, control group, physical
// memory, whichever is least); UINT64_MAX when nothing limits it.
std::uint64_t usableMemoryBytes();

// Hints that a large block will be filled soon, so that the system may map it with
// large pages (fewer faults); nothing happens where the system has no such hint.
void adviseLargeBlock(void* block, std::size_t bytes);

// Arithmetic: double precision, to nearest; invalid, divide-by-zero and overflow trap.
// A trap inside runUntilTrap abandons its body there and comes back out of
// runUntilTrap with the kind of fault (square root and the x87 stack faults where the
// processor reports them); a trap anywhere else is a fault of the program itself and
// aborts it. The handler only records the fault and jumps: it allocates nothing,
// takes no lock, formats nothing and never touches the terminal.
enum class ArithmeticFault { invalid, divideByZero, overflow, squareRoot, stackOverflow, stackUnderflow };
void setUpArithmetic();
// Runs body(context) on the calling thread; true, with *fault, when a trap ended it.
// Frames between here and the fault are left without running their destructors:
// they may hold memory, never a file or a lock. Precondition: setUpArithmetic has run
// on this thread and no other runUntilTrap is under way.
bool runUntilTrap(void (*body)(void*), void* context, ArithmeticFault* fault);
// True only while the trap handler itself runs: the failure reports check that they
// are written after it, in the run's ordinary code.
bool inTrapHandler();
// Turns the three traps off (true) or back on (false); pending flags are cleared.
void suspendTraps(bool suspend);
// The traps set one way while a guard lives and the other way when it ends: off
// around the program's own arithmetic that must not end it, on around the code
// under test where no other code's arithmetic runs. Guards nest: only the
// outermost one switches. Precondition: nested guards all go the same way.
enum class Traps { off, on };
struct TrapsGuard {
  explicit TrapsGuard(Traps whileAlive);
  ~TrapsGuard();
  TrapsGuard(const TrapsGuard&) = delete;
  TrapsGuard& operator=(const TrapsGuard&) = delete;
  Traps whileAlive;
};
// What pow raised, in the order the checks are made: invalid (domain), divide by zero
// (singularity), overflow, underflow. The power routine's losses of precision (the
// table's TLOSS and PLOSS) cannot arise from IEEE pow, so they have no value here.
enum class PowError { none, domain, singularity, overflow, underflow };
// pow(x, y) with the traps off; *error receives what it raised.
double guardedPow(double x, double y, PowError* error);
// out[i] = pow(x[i], y) for i < count with the traps off, the environment switched
// once for the whole pass; true when no call raised an error of the power routine
// (which call did is not told: the caller repeats the calls one by one then).
bool guardedPowEach(const double* x, double y, double* out, std::size_t count);

}  // namespace zandovir::platform
