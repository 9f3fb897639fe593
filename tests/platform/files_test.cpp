// The Linux file table against what a received case folder may hold at a name: only
// a regular file is opened, in any access, and never through a link; each other kind
// is told apart without being opened, and nothing waits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/case_folder.h"

namespace zandovir::platform {
namespace {

namespace fs = std::filesystem;

// A name created in the case folder, paired with the answer openExisting must give for it under
// every access.
struct KindCase {
  const char* name;
  SysError kind;
};

// Members are built in declaration order, so folder exists before inFolder and outside use its
// path.
class LinuxFiles : public ::testing::Test {
 protected:
  test::ScratchFolder folder{"files"};
  test::InFolder inFolder{folder.path};
  fs::path outside = folder.path / "outside";

  // The tests work inside case/, where ../outside/target is a file outside the case folder; a link
  // to it can then be refused without that file being touched.
  void SetUp() override {
    fs::create_directory("case");
    fs::create_directory(outside);
    test::writeFile(outside / "target", "target bytes\n");
    fs::current_path("case");
  }
};

TEST_F(LinuxFiles, OnlyARegularFileOpensAndEveryOtherKindIsNamed) {
  test::writeFile("regular", "bytes\n");
  // Every link is refused, whatever it points at: outside the folder, nowhere, a device, or a file
  // inside the folder.
  fs::create_symlink("../outside/target", "link");
  fs::create_symlink("../outside/absent", "dangling");
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("regular", "inner-link");  // a link inside the folder is a link too
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  // When mknod fails there is no entry named device, so the expected answer falls back to
  // notFound.
  const bool haveDevice = mknod("device", S_IFCHR | 0644, makedev(1, 3)) == 0;  // root only
  // clang-format off
  const KindCase cases[] = {
      {"regular",    SysError::none},
      {"link",       SysError::symbolicLink},
      {"dangling",   SysError::symbolicLink},
      {"zero",       SysError::symbolicLink},
      {"inner-link", SysError::symbolicLink},
      {"folder",     SysError::folder},
      {"fifo",       SysError::fifo},
      {"device",     haveDevice ? SysError::device : SysError::notFound},
      {"absent",     SysError::notFound},
  };
  // clang-format on
  for (const KindCase& c : cases) {
    // Every kind is tried under all three accesses, so a read-only open is refused just as a
    // writing one is.
    for (const OpenAccess access : {OpenAccess::readWrite, OpenAccess::readOnly, OpenAccess::writeOnly}) {
      SCOPED_TRACE(std::string(c.name) + ", access " + std::to_string(static_cast<int>(access)));
      NativeFile file;
      EXPECT_EQ(fileOps().openExisting(c.name, access, &file), c.kind);
      if (c.kind == SysError::none) {
        // Opened in blocking mode: O_NONBLOCK kept only the look at the kind from waiting.
        EXPECT_EQ(fcntl(static_cast<int>(file.value), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(fileOps().close(file), SysError::none);
      }
    }
  }
  // The target outside still holds its bytes after all the opens tried through link.
  EXPECT_EQ(test::readFile(outside / "target"), "target bytes\n");
  EXPECT_TRUE(fileOps().exists("dangling")) << "a dangling link is an entry of the folder";
}

TEST_F(LinuxFiles, CreatingNeverFollowsADanglingLink) {
  fs::create_symlink("../outside/absent", "dangling");
  NativeFile file;
  // The dangling link already takes the name, so createNew answers exists, and the next check
  // shows nothing appeared at the link's target.
  EXPECT_EQ(fileOps().createNew("dangling", &file), SysError::exists);
  EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "absent")));
  EXPECT_EQ(fileOps().createNew("new", &file), SysError::none);
  EXPECT_EQ(fileOps().close(file), SysError::none);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("new")));
}

TEST_F(LinuxFiles, AFolderThatRefusesANewFileIsTheCause) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions (tests/e2e/hostile_test.cpp runs this as nobody)";
  // The folder is left readable and searchable but not writable; the permissions come back before
  // the check, so a failing expectation still leaves the folder removable.
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  NativeFile file;
  const SysError error = fileOps().createNew("new", &file);
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_EQ(error, SysError::folderNotWritable);
}

TEST_F(LinuxFiles, TheCurrentFolderIsItsAbsolutePath) {
  char path[4096];
  ASSERT_EQ(fileOps().currentFolder(path, sizeof path), SysError::none);
  EXPECT_EQ(fs::path(path), fs::canonical("."));
  char tooSmall[4];
  // A four-byte buffer cannot hold the absolute path, and the answer for it is other.
  EXPECT_EQ(fileOps().currentFolder(tooSmall, sizeof tooSmall), SysError::other);
}

TEST_F(LinuxFiles, AFolderToWorkInMustBeAFolder) {
  test::writeFile("notes.txt", "x\n");
  fs::create_symlink("notes.txt", "notes-link");
  const fs::path here = fs::current_path();
  // A file, a link to a file and a device are not folders; a missing name and a path through a
  // file are not found; after each refusal the current folder stays where it was.
  EXPECT_EQ(changeDirectory("notes.txt"), SysError::notFolder);
  EXPECT_EQ(changeDirectory("notes-link"), SysError::notFolder);
  EXPECT_EQ(changeDirectory("/dev/null"), SysError::notFolder);
  EXPECT_EQ(changeDirectory("absent"), SysError::notFound);
  EXPECT_EQ(changeDirectory("notes.txt/inner"), SysError::notFound) << "a path through a file is not there";
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_STREQ(describe(SysError::notFolder), "it is not a folder");
}

}  // namespace
}  // namespace zandovir::platform
