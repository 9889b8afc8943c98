// Real failures of reading and writing: a full and a read-only file system,
// a user without the rights, and system calls made to fail under strace.
// Each checks that the old file is intact, no temporary file is left and the
// error says why.

#include "core/document/textfile.h"

#include "file_fixture.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

using test::local;
using test::entryNames;
using test::readBytes;
using test::runTool;
using test::straceWorks;
using test::ToolRun;
using test::writeBytes;

// A 1 MiB tmpfs on a new folder, unmounted again at the end.
class SmallFileSystem {
 public:
  SmallFileSystem() {
    if (::mount("tmpfs", local(dir_.path()).constData(), "tmpfs", 0, "size=1m,mode=0755") == 0)
      mounted_ = true;
    else
      error_ = errno;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(local(dir_.path()).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string whyNot() const {
    return std::string("cannot mount a tmpfs: ") + std::strerror(error_);
  }
  QString path() const { return dir_.path(); }
  QString pathOf(const QString &name) const { return dir_.filePath(name); }
  bool makeReadOnly() {
    return ::mount(nullptr, local(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                   nullptr) == 0;
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  int error_ = 0;
};

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.whyNot();
  }
  SmallFileSystem disk_;
};

TEST_F(FullDiskTest, ReplacingKeepsTheOldFileAndFreesTheSpace) {
  const QString path = disk_.pathOf(u"文書.txt"_qs);
  const QByteArray old(300 * 1024, 'o');
  ASSERT_TRUE(writeFileSafely(path, old).ok);

  const WriteResult result = writeFileSafely(path, QByteArray(2 * 1024 * 1024, 'n'));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, ENOSPC);
  EXPECT_EQ(result.error.reason, systemErrorText(ENOSPC));
  EXPECT_TRUE(readBytes(path) == old);
  EXPECT_EQ(entryNames(disk_.path()), QStringList{u"文書.txt"_qs});
  // The space the failed write took is free again.
  EXPECT_TRUE(writeFileSafely(path, QByteArray(600 * 1024, 'm')).ok);
}

TEST_F(FullDiskTest, NewFileThatDoesNotFitLeavesNothing) {
  const WriteResult result =
      writeFileSafely(disk_.pathOf(u"new.txt"_qs), QByteArray(2 * 1024 * 1024, 'n'));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, ENOSPC);
  EXPECT_TRUE(entryNames(disk_.path()).isEmpty());
}

TEST_F(FullDiskTest, ReadOnlyFileSystemIsReported) {
  const QString path = disk_.pathOf(u"old.txt"_qs);
  ASSERT_TRUE(writeFileSafely(path, "old").ok);
  ASSERT_TRUE(disk_.makeReadOnly()) << std::strerror(errno);
  const WriteResult result = writeFileSafely(path, "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, EROFS);
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(entryNames(disk_.path()), QStringList{u"old.txt"_qs});
}

// A folder every user can enter, with an old file in it.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(local(dir_.path()).constData(), 0755), 0);
    writeBytes(path_, "old");
  }
  void expectOldFileIntact() {
    EXPECT_EQ(readBytes(path_), "old");
    EXPECT_EQ(entryNames(dir_.path()), QStringList{u"old.txt"_qs});
  }
  QTemporaryDir dir_;
  const QString path_ = dir_.filePath(u"old.txt"_qs);
};

class UnprivilegedUserTest : public ToolTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a program as another user";
    if (QStandardPaths::findExecutable(u"setpriv"_qs).isEmpty()) GTEST_SKIP() << "no setpriv";
    ToolTest::SetUp();
  }
  static ToolRun runAsNobody(const QStringList &arguments) {
    return runTool({u"setpriv"_qs, u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs},
                   arguments);
  }
};

TEST_F(UnprivilegedUserTest, CannotReplaceAFileInAFolderItMayNotWrite) {
  const ToolRun run = runAsNobody({u"write"_qs, path_, u"new"_qs});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EACCES);
  expectOldFileIntact();
}

TEST_F(UnprivilegedUserTest, CannotReplaceItsOwnReadOnlyFileInAWritableFolder) {
  ASSERT_EQ(::chmod(local(dir_.path()).constData(), 0777), 0);
  ASSERT_EQ(::chown(local(path_).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(local(path_).constData(), 0444), 0);
  const ToolRun run = runAsNobody({u"write"_qs, path_, u"new"_qs});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EACCES);
  expectOldFileIntact();
}

TEST_F(UnprivilegedUserTest, CannotReadAFileItMayNotRead) {
  ASSERT_EQ(::chmod(local(path_).constData(), 0600), 0);
  const ToolRun run = runAsNobody({u"read"_qs, path_});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EACCES);
}

TEST_F(ToolTest, WriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  // The limit makes the first write partial and the next one fail with
  // EFBIG; the ignored SIGXFSZ carries over into the tool.
  const QString big(8000, u'x');
  const ToolRun run = runTool(
      {u"bash"_qs, u"-c"_qs, u"trap '' XFSZ; ulimit -f 4; exec \"$@\""_qs, u"bash"_qs},
      {u"write"_qs, path_, big});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EFBIG);
  expectOldFileIntact();
}

TEST_F(ToolTest, FileTooLargeForMemoryIsReported) {
  // A sparse 1 GiB file read with 300 MB of address space.
  ASSERT_EQ(::truncate(local(path_).constData(), 1024 * 1024 * 1024), 0);
  const ToolRun run =
      runTool({u"bash"_qs, u"-c"_qs, u"ulimit -v 300000; exec \"$@\""_qs, u"bash"_qs},
              {u"read"_qs, path_});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, ENOMEM);
}

TEST_F(ToolTest, FailedReadIsReported) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  // -P limits the injection to reads of this one file.
  const ToolRun run = runTool({u"strace"_qs, u"-f"_qs, u"-qq"_qs, u"-o"_qs, u"/dev/null"_qs,
                               u"-P"_qs, path_, u"-e"_qs, u"trace=read"_qs, u"-e"_qs,
                               u"inject=read:error=EIO"_qs},
                              {u"read"_qs, path_});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EIO);
}

struct InjectedFailure {
  const char *name;
  const char *syscall;
  const char *inject;   // strace's inject= value
  int expectedCode;     // 0: the write succeeds
  bool renamed;         // the new bytes are in place
};

void PrintTo(const InjectedFailure &c, std::ostream *out) { *out << c.name; }

class InjectedFailureTest : public ToolTest,
                            public ::testing::WithParamInterface<InjectedFailure> {
 protected:
  void SetUp() override {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    ToolTest::SetUp();
    // A file owned by someone else makes the writer change the owner too.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(local(path_).constData(), 1234, 5678), 0);
    }
  }
};

TEST_P(InjectedFailureTest, FailsCleanly) {
  const InjectedFailure &c = GetParam();
  if (std::strcmp(c.syscall, "fchown") == 0 && ::geteuid() != 0)
    GTEST_SKIP() << "the owner can only differ for root";
  const ToolRun run = runTool({u"strace"_qs, u"-f"_qs, u"-qq"_qs, u"-o"_qs, u"/dev/null"_qs,
                               u"-e"_qs, u"trace="_qs + QLatin1StringView(c.syscall), u"-e"_qs,
                               u"inject="_qs + QLatin1StringView(c.inject)},
                              {u"write"_qs, path_, u"new"_qs});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, c.expectedCode ? 1 : 0);
  EXPECT_EQ(run.errorCode, c.expectedCode);
  if (c.renamed) {
    EXPECT_EQ(readBytes(path_), "new");
    EXPECT_EQ(entryNames(dir_.path()), QStringList{u"old.txt"_qs});
  } else {
    expectOldFileIntact();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strace, InjectedFailureTest,
    ::testing::Values(
        // A new file that cannot take the owner or mode: written in place.
        InjectedFailure{"owner", "fchown", "fchown:error=EPERM", 0, true},
        InjectedFailure{"mode", "fchmod", "fchmod:error=EPERM", 0, true},
        InjectedFailure{"write", "write", "write:error=EDQUOT:when=1", EDQUOT, false},
        InjectedFailure{"interrupted_write", "write", "write:error=EINTR:when=1", 0, true},
        InjectedFailure{"data_sync", "fdatasync", "fdatasync:error=EIO", EIO, false},
        InjectedFailure{"rename", "rename", "rename:error=ENOSPC", ENOSPC, false},
        InjectedFailure{"folder_sync", "fsync", "fsync:error=EIO", EIO, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::document
