// The file layer against the real file system of a scratch folder, and against
// failing stubs swapped into the platform table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "textio/failure.h"
#include "textio/text_file.h"
#include "support/case_folder.h"
#include "support/failure_capture.h"
#include "support/memory_disk.h"
#include "support/test_seed.h"

namespace zandovir {
namespace {

namespace fs = std::filesystem;

using test::CapturedFailure;

// InFolder is built from folder.path, so folder is declared first: members are built in
// declaration order. For the same reason savedOps copies the platform table before a test body can
// replace any of its operations.
class TextFileTest : public ::testing::Test {
 protected:
  test::ScratchFolder folder{"textfile"};
  test::InFolder inFolder{folder.path};
  test::ThrownFailures thrown;
  platform::FileOps savedOps = platform::fileOps();

  void TearDown() override {
    // The table goes back before the files are closed, so any file a test left open is closed
    // through the operations saved at construction and not through a replacement that fails.
    platform::fileOps() = savedOps;
    closeAllTextFilesAtExit();
  }
  static void put(const std::string& name, const std::string& bytes) { test::writeFile(name, bytes); }
  static std::string get(const std::string& name) { return test::readFile(name); }
  // Only a captureless lambda converts to this plain function pointer. When nothing is reported,
  // the placeholder ('-', 0, none, "no failure") makes every expectation fail with readable values
  // instead of reading an empty optional.
  static CapturedFailure failureOf(void (*action)()) {
    return test::captureFailure(action).value_or(CapturedFailure{'-', 0, StatementKind::none, "no failure"});
  }
};

// The whole file fits in one buffer, but skipRecord has consumed only "one\r\n". The first write
// cuts the file at byte 5, so "two" and "three" vanish, and "X" follows with the CRLF that
// endRecord writes.
TEST_F(TextFileTest, FirstWriteCutsAtTheLastConsumedByteNotTheLastBuffered) {
  put("f.txt", "one\r\ntwo\r\nthree\r\n");
  static TextFile file;
  openTextFile(file, "f.txt");
  // An existing file opens for reading; the switch to writing comes with putBytes.
  EXPECT_EQ(file.mode, FileMode::reading);
  skipRecord(file);
  putBytes(file, "X", 1);
  endRecord(file);
  closeTextFile(file);
  EXPECT_EQ(get("f.txt"), "one\r\nX\r\n");
}

TEST_F(TextFileTest, SixSkippedRecordsKeepTheirOwnLineEnds) {
  const std::string six = "a\nb\r\nc\nd\r\ne\nf\r\n";
  // With no tail the write starts at the end of the file; with two more records the cut made at
  // the write removes them.
  for (const std::string& tail : {std::string(), std::string("g\r\nh\r\n")}) {
    put("p.gnu", six + tail);
    static TextFile file;
    openTextFile(file, "p.gnu");
    for (int i = 0; i < 6; ++i) skipRecord(file);
    putBytes(file, "new", 3);
    endRecord(file);
    closeTextFile(file);
    EXPECT_EQ(get("p.gnu"), six + "new\r\n");
  }
}

// Without a write no cut is made, so a file that is only opened and closed keeps its bytes.
TEST_F(TextFileTest, OpenedAndClosedWithoutWritingKeepsItsBytes) {
  put("t.dat", "old table\r\n");
  static TextFile file;
  openTextFile(file, "t.dat");
  closeTextFile(file);
  EXPECT_EQ(get("t.dat"), "old table\r\n");
}

// The records consumed so far, as the failure reports count lines: through skips
// and single bytes alike, a byte given back uncounted again, and the supplied LF
// after a last record without one counted as that record's end.
TEST_F(TextFileTest, RecordsTakenCountEveryConsumedLineFeed) {
  put("r.txt", "one\r\n\ntwo\nlast");
  static TextFile file;
  openTextFile(file, "r.txt");
  EXPECT_FALSE(file.created);
  EXPECT_EQ(file.recordsTaken, 0u);
  skipRecord(file);
  EXPECT_EQ(file.recordsTaken, 1u);
  EXPECT_EQ(nextByte(file), '\n');
  EXPECT_EQ(file.recordsTaken, 2u);
  // Giving back the LF takes its count back too: 2 becomes 1, and reading the LF again returns the
  // count to 2.
  ungetByte(file);
  EXPECT_EQ(file.recordsTaken, 1u);
  EXPECT_EQ(nextByte(file), '\n');
  for (const char expected : std::string("two\n")) EXPECT_EQ(nextByte(file), expected);
  EXPECT_EQ(file.recordsTaken, 3u);
  skipRecord(file);  // "last" and the supplied LF
  EXPECT_EQ(file.recordsTaken, 4u);
  unsigned char byte = 0;
  // At the end of the data a read reports end and counts nothing.
  EXPECT_EQ(tryNextByte(file, &byte), IoStatus::end);
  EXPECT_EQ(file.recordsTaken, 4u);
  closeTextFile(file);
}

// Opening a name that does not exist creates it, sets created and starts in writing mode. Closing
// it without any bytes leaves a file of length 0.
TEST_F(TextFileTest, AMissingFileIsCreatedEmptyInWritingMode) {
  static TextFile file;
  openTextFile(file, "new.txt");
  EXPECT_TRUE(file.created);
  EXPECT_EQ(file.mode, FileMode::writing);
  closeTextFile(file);
  EXPECT_TRUE(fs::exists("new.txt"));
  EXPECT_EQ(get("new.txt"), "");
}

TEST_F(TextFileTest, ALastRecordWithoutLineFeedIsCompleteAndTheSuppliedLineFeedIsNotWritten) {
  put("f.txt", "a\r\nlast");
  static TextFile file;
  openTextFile(file, "f.txt");
  skipRecord(file);
  skipRecord(file);  // the reader supplies the LF after "last"
  // The supplied LF was never in the file, so "next" is written straight after "last", and only
  // the CRLF of endRecord ends the joined record.
  putBytes(file, "next", 4);
  endRecord(file);
  closeTextFile(file);
  EXPECT_EQ(get("f.txt"), "a\r\nlastnext\r\n");
  // In g the first skip takes "only" and its supplied LF, so the second skip starts at the end of
  // the data and is reported as 6501.
  EXPECT_EQ(failureOf([] {
              put("g.txt", "only");
              static TextFile g;
              openTextFile(g, "g.txt");
              skipRecord(g);
              skipRecord(g);
            }).number,
            6501);
}

TEST_F(TextFileTest, BytesOfEveryValueSurviveRecordsLongerThanTheBuffer) {
  std::string record;
  // The seed goes into the trace so that a failing byte pattern can be run again.
  const std::uint64_t seed = test::testSeed(7);
  SCOPED_TRACE(test::seedNote(seed));
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  // Three buffers and 17 bytes make the record cross several refills and end inside a buffer. Line
  // feeds become 'x', so the record holds no line feed of its own.
  for (std::size_t i = 0; i < 3 * TextFile::kBufferSize + 17; ++i) {
    const char byte = static_cast<char>(random() % 256);
    record += byte == '\n' ? 'x' : byte;
  }
  // The second record ends in CRLF, as endRecord writes it, so rewriting it with the same bytes
  // must leave the file unchanged byte for byte.
  put("long.txt", record + "\n" + record + "\r\n");
  static TextFile file;
  openTextFile(file, "long.txt");
  skipRecord(file);
  putBytes(file, record.data(), record.size());
  endRecord(file);
  closeTextFile(file);
  EXPECT_EQ(get("long.txt"), record + "\n" + record + "\r\n");
}

TEST_F(TextFileTest, TheSameFileUnderAnotherNameIsAnOpenFailure) {
  put("a.txt", "x\n");
  // The hard link gives one file a second name, and "./b.txt" spells that name differently again,
  // so the failure cannot come from comparing names.
  fs::create_hard_link("a.txt", "b.txt");
  const CapturedFailure reported = failureOf([] {
    static TextFile first;
    static TextFile second;
    openTextFile(first, "a.txt");
    openTextFile(second, "./b.txt");
  });
  // The open statement reports 6414, the same number that refused access gives below.
  EXPECT_EQ(reported.letter, 'F');
  EXPECT_EQ(reported.number, 6414);
  EXPECT_EQ(reported.kind, StatementKind::open);
}

// A system error to inject, and the failure number it must be reported as.
struct StubCase {
  const char* name;
  platform::SysError error;
  int number;
};

// Every operation of a file written after a read fails in turn on the memory disk:
// the report names the system's reason and the statement, and the file keeps what
// reached it before the failure. The file holds "abc\ndef\n"; one record is read,
// "xyz" is written (switching to writing cuts the file after the record read) and
// the file is closed, which writes the last block.
struct DiskFaultCase {
  const char* name;
  test::DiskOperation operation;
  // The call of that operation that fails, counted from 0; every row here fails the first call.
  long call;
  platform::SysError error;
  int number;
  StatementKind kind;
  // The bytes of f.txt on the memory disk after the failure.
  const char* left;
};

TEST(TextFileOnMemoryDisk, EachFailingOperationIsReportedAndLeavesWhatReachedTheFile) {
  using test::DiskOperation;
  using platform::SysError;
  // A full disk gives 6422 and every other reason gives 6421. A failed last write leaves the file
  // already cut after the record read. A failed seek or setLength leaves the file whole and is
  // reported on the write statement. Only the close failure finds "xyz" already written, with no
  // line end because no record was ended.
  const DiskFaultCase cases[] = {
      // The last block, written at close.
      {"write: disk full",   DiskOperation::write,     0, SysError::diskFull,     6422, StatementKind::close, "abc\n"},
      {"write: refused",     DiskOperation::write,     0, SysError::writeRefused, 6421, StatementKind::close, "abc\n"},
      {"write: access",      DiskOperation::write,     0, SysError::accessDenied, 6421, StatementKind::close, "abc\n"},
      {"write: other",       DiskOperation::write,     0, SysError::other,        6421, StatementKind::close, "abc\n"},
      // The switch to writing: the offset, then the cut.
      {"seek: other",        DiskOperation::seek,      0, SysError::other,        6421, StatementKind::write, "abc\ndef\n"},
      {"setLength: refused", DiskOperation::setLength, 0, SysError::writeRefused, 6421, StatementKind::write, "abc\ndef\n"},
      {"setLength: full",    DiskOperation::setLength, 0, SysError::diskFull,     6422, StatementKind::write, "abc\ndef\n"},
      // The handle given back after the last block.
      {"close: other",       DiskOperation::close,     0, SysError::other,        6421, StatementKind::close, "abc\nxyz"},
  };
  const test::ThrownFailures thrown;
  for (const DiskFaultCase& c : cases) {
    // Each row gets a new memory disk, filled with the file and its one fault before the open.
    const test::MemoryDiskInUse disk;
    test::memoryDisk().files["f.txt"] = "abc\ndef\n";
    test::memoryDisk().faults.push_back({c.operation, c.call, c.error});
    const std::optional<CapturedFailure> reported = test::captureFailure([] {
      static TextFile file;
      openTextFile(file, "f.txt");
      skipRecord(file);
      putBytes(file, "xyz", 3);
      closeTextFile(file);
    });
    // The bytes are taken before the file left open is closed, so they show only what the failing
    // statement left.
    const std::string left = test::memoryDisk().files["f.txt"];
    closeAllTextFilesAtExit();
    // ASSERT ends the test at a row without a report, before reported is dereferenced.
    ASSERT_TRUE(reported.has_value()) << c.name << ": no failure reported";
    EXPECT_EQ(reported->letter, 'F') << c.name;
    EXPECT_EQ(reported->number, c.number) << c.name;
    EXPECT_EQ(reported->kind, c.kind) << c.name;
    EXPECT_EQ(left, c.left) << c.name;
  }
}

TEST_F(TextFileTest, OpenFailuresAreToldApart) {
  // The variable is static so that the captureless lambda, which becomes a function pointer, can
  // read each row's error.
  static platform::SysError injected;
  const StubCase cases[] = {
      {"access",   platform::SysError::accessDenied, 6414},
      {"appeared", platform::SysError::exists,       6415},
      {"missing",  platform::SysError::notFound,     6416},
      {"handles",  platform::SysError::tooManyFiles, 6417},
  };
  for (const StubCase& c : cases) {
    injected = c.error;
    // absent.txt does not exist, so the open goes through createNew and meets the injected error;
    // TearDown restores the real operation.
    platform::fileOps().createNew = [](const char*, platform::NativeFile*) { return injected; };
    const CapturedFailure reported = failureOf([] {
      static TextFile file;
      openTextFile(file, "absent.txt");
    });
    EXPECT_EQ(reported.number, c.number) << c.name;
    EXPECT_EQ(reported.kind, StatementKind::open) << c.name;
  }
}

// A name that is no regular file, as a received case folder may hold: the open report
// names the file, says what stands there and what to do, and the link's target keeps
// its bytes.
TEST_F(TextFileTest, ANameThatIsNoRegularFileIsAnOpenFailureThatSaysWhatItIs) {
  put("target.txt", "not the case's\n");
  // The link points at a file that holds bytes; the last check shows the open neither wrote
  // through the link nor cut its target.
  fs::create_symlink("target.txt", "T.dat");
  fs::create_directory("saida.txt");
  // ASSERT: without the FIFO the third row would test a missing name instead.
  ASSERT_EQ(mkfifo("dados.ent", 0644), 0);
  struct KindCase {
    void (*open)();
    const char* message;
  } cases[] = {
      {[] { static TextFile file; openTextFile(file, "T.dat"); },
       "cannot open file T.dat: it is a symbolic link, which the run does not follow: replace the link with a "
       "regular file"},
      {[] { static TextFile file; openTextFile(file, "saida.txt"); },
       "cannot open file saida.txt: it is a folder, and the run needs a regular file of that name: rename or "
       "move the folder"},
      {[] { static TextFile file; openTextFile(file, "dados.ent"); },
       "cannot open file dados.ent: it is a FIFO (named pipe), not a regular file: replace it with a regular file"},
  };
  for (const KindCase& c : cases) {
    const CapturedFailure reported = failureOf(c.open);
    // All three kinds share 6414 and differ only in the message, which is compared whole.
    EXPECT_EQ(reported.number, 6414) << c.message;
    EXPECT_EQ(reported.kind, StatementKind::open) << c.message;
    EXPECT_EQ(reported.message, c.message);
  }
  EXPECT_EQ(get("target.txt"), "not the case's\n");
}

// A file the folder will not let be made: the report names the folder, with any
// control byte of its name escaped, and says what to do.
TEST(TextFileOnMemoryDisk, AFolderThatRefusesANewFileIsNamedInTheReport) {
  struct FolderCase {
    const char* folder;  // nullptr: the folder's path cannot be had
    const char* message;
  } cases[] = {
      {"/cases/barra",
       "cannot open file saida.txt: access refused; the folder /cases/barra cannot be written: make it writable, "
       "or copy the case to a folder you may write"},
      {"/cases/\x1b]0;x\x07",
       "cannot open file saida.txt: access refused; the folder /cases/\\x1B]0;x\\x07 cannot be written: make it "
       "writable, or copy the case to a folder you may write"},
      {nullptr,
       "cannot open file saida.txt: access refused; the folder of the case cannot be written: make it writable, "
       "or copy the case to a folder you may write"},
  };
  const test::ThrownFailures thrown;
  for (const FolderCase& c : cases) {
    const test::MemoryDiskInUse disk;
    // createNew fails with folderNotWritable, so no saida.txt may appear, as the last check
    // confirms.
    test::memoryDisk().faults.push_back({test::DiskOperation::createNew, 0, platform::SysError::folderNotWritable});
    if (c.folder != nullptr) test::memoryDisk().folder = c.folder;
    // With a 5000-byte folder name the report names no folder and says "the folder of the case",
    // as the row's message expects.
    if (c.folder == nullptr) test::memoryDisk().folder = std::string(5000, 'x');  // longer than any buffer
    // This capture also closes the file left by the failed open, before the next row reuses the
    // static TextFile.
    const std::optional<CapturedFailure> reported = test::captureFailureClosingFiles([] {
      static TextFile file;
      openTextFile(file, "saida.txt");
    });
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->number, 6414);
    EXPECT_EQ(reported->kind, StatementKind::open);
    EXPECT_EQ(reported->message, c.message);
    EXPECT_EQ(test::memoryDisk().files.count("saida.txt"), 0u);
  }
}

TEST_F(TextFileTest, AReadErrorIsF6500) {
  put("r.txt", "abc\n");
  // Every read returns no bytes and the reason other, so the first skipRecord fails on its first
  // read.
  platform::fileOps().read = [](platform::NativeFile, void*, std::size_t, std::size_t* got) {
    *got = 0;
    return platform::SysError::other;
  };
  const CapturedFailure reported = failureOf([] {
    static TextFile file;
    openTextFile(file, "r.txt");
    skipRecord(file);
  });
  EXPECT_EQ(reported.number, 6500);
  EXPECT_EQ(reported.kind, StatementKind::read);
}

// A read, open, close or write statement gives one line, "NAME() - message". The math row and the
// row with kind none give two lines joined by CRLF, and their first line has no parentheses.
TEST(FailureText, FileFamilyHasEmptyParenthesesOtherFamilyTwoLines) {
  struct Row {
    FailureReport report;
    const char* text;
  } rows[] = {
      {{'F', 6501, StatementKind::read,  "end"},                                  "F6501: READ() - end"},
      {{'F', 6414, StatementKind::open,  "refused"},                              "F6414: OPEN() - refused"},
      {{'F', 6422, StatementKind::close, "full"},                                 "F6422: CLOSE() - full"},
      {{'F', 6981, StatementKind::write, "layout"},                               "F6981: WRITE() - layout"},
      {{'M', 6103, StatementKind::math,  "floating-point error: divide by zero"}, "M6103: MATH\r\n- floating-point error: divide by zero"},
      {{'F', 6772, StatementKind::none,  "memory"},                               "F6772\r\n- memory"},
  };
  for (const Row& row : rows) {
    char text[256];
    // Only the returned length of the buffer is compared.
    const std::size_t length = composeFailureText(row.report, text, sizeof text);
    EXPECT_EQ(std::string(text, length), row.text);
  }
}

}  // namespace
}  // namespace zandovir
