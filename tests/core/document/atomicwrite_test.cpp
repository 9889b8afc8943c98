/*
 * Runs writeFileSafely on real files and checks the bytes, mode, owner and links it leaves, and
 * the error it gives for paths it refuses. The fixture's two helpers make the call and judge the
 * result; the tests set up the path beforehand and look at the folder afterwards, where a leftover
 * temporary file would show in the listing.
 */
#include "core/document/textfile.h"

#include "file_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

using test::local;
using test::entryNames;
using test::FileTest;
using test::readBytes;
using test::writeBytes;

// lstat does not follow links, so the tests can tell a link that was kept from one replaced by a
// regular file.
struct stat statOf(const QString &path) {
  struct stat info {};
  EXPECT_EQ(::lstat(local(path).constData(), &info), 0) << path.toStdString();
  return info;
}

// Sets the process umask for the life of the object.
class ScopedUmask {
 public:
  // umask returns the mask it replaces. Putting that back in the destructor keeps later tests
  // unaffected even when an ASSERT leaves the test early.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

class WriteFileAtomicallyTest : public FileTest {
 protected:
  void expectWritten(const QString &path, QByteArrayView bytes) {
    const WriteResult result = writeFileSafely(path, bytes);
    // A failed ASSERT leaves only this helper; the calling test still runs its remaining checks.
    ASSERT_TRUE(result.ok) << result.error.reason.toStdString();
    EXPECT_EQ(readBytes(path), bytes);
  }

  void expectRefused(const QString &path, int code) {
    const WriteResult result = writeFileSafely(path, "new");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.code, code);
    // The path must come back as the caller gave it, trailing slash included.
    EXPECT_EQ(result.error.path, path);
    EXPECT_FALSE(result.error.reason.isEmpty());
  }
};

TEST_F(WriteFileAtomicallyTest, NewFileGetsTheUmaskModeAndNoTemporaryFileStays) {
  // With this mask a file created as 0666 ends up as 0666 & ~027 = 0640.
  const ScopedUmask mask(027);
  const QString path = pathOf(u"新規.txt"_qs);
  expectWritten(path, "\x82\xa0\r\n");
  EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(entryNames(folder()), QStringList{u"新規.txt"_qs});
}

TEST_F(WriteFileAtomicallyTest, ReplacingKeepsModeOwnerAndGroup) {
  const QString path = pathOf(u"old.txt"_qs);
  // Longer than the new contents, so old bytes left at the end would fail the comparison.
  writeBytes(path, "old contents that are longer");
  // Giving a file to another owner needs privileges, so other users check the mode alone. Their
  // 0604 differs from the 0644 that a common umask of 022 gives a new file, so a mode that was not
  // carried over shows.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(local(path).constData(), 1234, 5678), 0);
  }
  // The set-user-ID bit shows whether the mode is set after the owner.
  ASSERT_EQ(::chmod(local(path).constData(), root ? 04754 : 0604), 0);

  expectWritten(path, "new");
  const struct stat info = statOf(path);
  EXPECT_EQ(info.st_mode & 07777, root ? 04754u : 0604u);
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
  EXPECT_EQ(entryNames(folder()), QStringList{u"old.txt"_qs});
}

TEST_F(WriteFileAtomicallyTest, WritesThroughSymbolicLinksToTheirTarget) {
  ASSERT_TRUE(QDir(folder()).mkdir(u"sub"_qs));
  const QString target = pathOf(u"sub/target.txt"_qs);
  writeBytes(target, "old");
  ASSERT_EQ(::chmod(local(target).constData(), 0600), 0);
  // relative link -> absolute link -> file
  ASSERT_EQ(::symlink(local(target).constData(), local(pathOf(u"sub/absolute"_qs)).constData()), 0);
  // A relative target counts from the folder holding the link, not from the working directory.
  ASSERT_EQ(::symlink("sub/absolute", local(pathOf(u"link"_qs)).constData()), 0);

  expectWritten(pathOf(u"link"_qs), "new");
  EXPECT_EQ(readBytes(target), "new");
  EXPECT_EQ(statOf(target).st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISLNK(statOf(pathOf(u"link"_qs)).st_mode));
  EXPECT_TRUE(S_ISLNK(statOf(pathOf(u"sub/absolute"_qs)).st_mode));
  // The target's own folder is listed, since a temporary file made beside the target would be left
  // here.
  EXPECT_EQ(entryNames(pathOf(u"sub"_qs)), (QStringList{u"absolute"_qs, u"target.txt"_qs}));
}

TEST_F(WriteFileAtomicallyTest, DanglingLinkCreatesItsTarget) {
  ASSERT_EQ(::symlink("created.txt", local(pathOf(u"link"_qs)).constData()), 0);
  expectWritten(pathOf(u"link"_qs), "new");
  EXPECT_EQ(readBytes(pathOf(u"created.txt"_qs)), "new");
  EXPECT_TRUE(S_ISLNK(statOf(pathOf(u"link"_qs)).st_mode));
}

TEST_F(WriteFileAtomicallyTest, LinkLoopIsRefused) {
  ASSERT_EQ(::symlink("b", local(pathOf(u"a"_qs)).constData()), 0);
  ASSERT_EQ(::symlink("a", local(pathOf(u"b"_qs)).constData()), 0);
  // a leads to b and b back to a, so following them never reaches a file.
  expectRefused(pathOf(u"a"_qs), ELOOP);
  EXPECT_EQ(entryNames(folder()), (QStringList{u"a"_qs, u"b"_qs}));
}

TEST_F(WriteFileAtomicallyTest, FolderIsRefused) {
  expectRefused(folder(), EISDIR);
  expectRefused(folder() + u"/"_qs, EISDIR);
}

TEST_F(WriteFileAtomicallyTest, FifoIsRefusedAndStaysAFifo) {
  const QString path = pathOf(u"fifo"_qs);
  ASSERT_EQ(::mkfifo(local(path).constData(), 0600), 0);
  // Replacing the FIFO by a renamed file would succeed without an error, hence the check of its
  // type afterwards.
  expectRefused(path, kErrorNotRegularFile);
  EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
}

TEST_F(WriteFileAtomicallyTest, MissingFolderIsReported) {
  expectRefused(pathOf(u"ない/file.txt"_qs), ENOENT);
  // The missing folder must not be created on the way.
  EXPECT_TRUE(entryNames(folder()).isEmpty());
}

TEST_F(WriteFileAtomicallyTest, LongNameGetsAWorkingTemporaryName) {
  // 85 three-byte characters: 255 bytes, the longest name a file can have.
  const QString name = QString(85, QChar(u'字'));
  // Adding even one byte to this name would exceed the limit, so a temporary name cannot be the
  // full name plus a suffix.
  expectWritten(pathOf(name), "new");
  EXPECT_EQ(entryNames(folder()), QStringList{name});
}

}  // namespace
}  // namespace koromi::document
