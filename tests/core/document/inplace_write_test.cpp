// Saving files that a replacing rename would damage: a colleague's file in a
// shared folder, a file in a folder the user may not write, a file with two
// names, a file with extended attributes and an ACL. Each is written in
// place, keeps what it had, and a failure puts the old content back.

#include "core/document/textfile.h"

#include "file_fixture.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/xattr.h>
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

constexpr uid_t kColleague = 1234;
constexpr uid_t kUser = 65534;
constexpr gid_t kSharedGroup = 5000;

struct stat statOf(const QString &path) {
  struct stat info {};
  EXPECT_EQ(::stat(local(path).constData(), &info), 0) << path.toStdString();
  return info;
}

QByteArray xattrOf(const QString &path, const char *name) {
  QByteArray value(256, '\0');
  const ssize_t size = ::getxattr(local(path).constData(), name, value.data(), size_t(value.size()));
  if (size < 0) return QByteArrayLiteral("<none>");
  value.truncate(size);
  return value;
}

// Runs the write tool after `prefix` (a program that runs it).
ToolRun runWrite(const QStringList &prefix, const QString &path, const QString &bytes) {
  return runTool(prefix, {u"write"_qs, path, bytes});
}

class InPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(local(dir_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(local(spare_.path()).constData(), 0777), 0);
    writeBytes(path_, "old text");
  }
  // The user, with a cache folder of its own for the copy of old content.
  QStringList asUser(const QString &groups) const {
    return {u"setpriv"_qs, u"--reuid=%1"_qs.arg(kUser), u"--regid=%1"_qs.arg(kUser),
            groups.isEmpty() ? u"--clear-groups"_qs : u"--groups="_qs + groups, u"env"_qs,
            u"XDG_CACHE_HOME="_qs + spare_.path(), u"HOME=/nonexistent"_qs};
  }
  static bool canRunAsUser() { return ::geteuid() == 0 && !QStandardPaths::findExecutable(u"setpriv"_qs).isEmpty(); }

  QTemporaryDir dir_;
  QTemporaryDir spare_;  // the user's cache folder
  const QString path_ = dir_.filePath(u"shared.txt"_qs);
};

TEST_F(InPlaceTest, GroupMemberWritesAColleaguesFileInASharedFolder) {
  if (!canRunAsUser()) GTEST_SKIP() << "needs root and setpriv to act as two users";
  const QByteArray folder = local(dir_.path());
  ASSERT_EQ(::chown(folder.constData(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
  ASSERT_EQ(::chown(local(path_).constData(), kColleague, kSharedGroup), 0);
  ASSERT_EQ(::chmod(local(path_).constData(), 0664), 0);

  const ToolRun run = runWrite(asUser(QString::number(kSharedGroup)), path_, u"new text"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "new text");
  const struct stat info = statOf(path_);
  EXPECT_EQ(info.st_uid, kColleague);
  EXPECT_EQ(info.st_gid, kSharedGroup);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(entryNames(dir_.path()), QStringList{u"shared.txt"_qs});
  EXPECT_TRUE(entryNames(spare_.path()).isEmpty());
}

TEST_F(InPlaceTest, WritableFileInAFolderTheUserMayNotWrite) {
  if (!canRunAsUser()) GTEST_SKIP() << "needs root and setpriv to act as another user";
  ASSERT_EQ(::chown(local(path_).constData(), kUser, kUser), 0);
  ASSERT_EQ(::chmod(local(path_).constData(), 0640), 0);

  const ToolRun run = runWrite(asUser({}), path_, u"new text"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "new text");
  EXPECT_EQ(statOf(path_).st_mode & 07777, 0640u);
  EXPECT_TRUE(entryNames(spare_.filePath(u"koromi"_qs)).isEmpty());  // the copy is gone again
}

TEST_F(InPlaceTest, NoPlaceForACopyOfTheOldContentRefusesTheSave) {
  if (!canRunAsUser()) GTEST_SKIP() << "needs root and setpriv to act as another user";
  ASSERT_EQ(::chown(local(path_).constData(), kUser, kUser), 0);
  ASSERT_EQ(::chmod(local(spare_.path()).constData(), 0755), 0);  // not the user's

  const ToolRun run = runWrite(asUser({}), path_, u"new text"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EACCES);
  EXPECT_TRUE(run.reason.contains(u"控え"_qs)) << run.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "old text");
}

TEST_F(InPlaceTest, BothNamesOfAHardLinkedFileShowTheNewText) {
  const QString other = dir_.filePath(u"other name.txt"_qs);
  ASSERT_EQ(::link(local(path_).constData(), local(other).constData()), 0);
  const WriteResult result = writeFileSafely(path_, "new text");
  ASSERT_TRUE(result.ok) << result.error.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "new text");
  EXPECT_EQ(readBytes(other), "new text");
  EXPECT_EQ(statOf(path_).st_nlink, 2u);
  EXPECT_EQ(entryNames(dir_.path()), (QStringList{u"other name.txt"_qs, u"shared.txt"_qs}));
}

// An access ACL that lets one more user read and write: owner rw, that
// user rw, group r, mask rw, others r (the kernel's xattr form).
QByteArray aclGrantingRwTo(uid_t user) {
  QByteArray acl;
  auto put32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) acl.append(char(v >> (8 * i))); };
  auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
    acl.append(char(tag)).append(char(tag >> 8)).append(char(perm)).append(char(perm >> 8));
    put32(id);
  };
  constexpr quint32 kUndefined = 0xFFFFFFFF;
  put32(2);  // version
  entry(0x01, 6, kUndefined);
  entry(0x02, 6, user);
  entry(0x04, 4, kUndefined);
  entry(0x10, 6, kUndefined);
  entry(0x20, 4, kUndefined);
  return acl;
}

struct AttributeCase {
  const char *name;
  bool secondLink;  // written in place rather than replaced
};

void PrintTo(const AttributeCase &c, std::ostream *out) { *out << c.name; }

class AttributeTest : public InPlaceTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeTest, ExtendedAttributesAndTheAclStay) {
  const QByteArray file = local(path_);
  if (::setxattr(file.constData(), "user.koromi.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
  const QByteArray acl = aclGrantingRwTo(kColleague);
  const bool hasAcl =
      ::setxattr(file.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
  if (GetParam().secondLink) {
    ASSERT_EQ(::link(file.constData(), local(dir_.filePath(u"link"_qs)).constData()), 0);
  }
  const mode_t mode = statOf(path_).st_mode & 07777;

  const WriteResult result = writeFileSafely(path_, "new text");
  ASSERT_TRUE(result.ok) << result.error.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "new text");
  EXPECT_EQ(xattrOf(path_, "user.koromi.note"), "kept");
  if (hasAcl) {
    EXPECT_EQ(xattrOf(path_, "system.posix_acl_access"), acl);
  }
  EXPECT_EQ(statOf(path_).st_mode & 07777, mode);
}

INSTANTIATE_TEST_SUITE_P(Table, AttributeTest,
                         ::testing::Values(AttributeCase{"replaced", false},
                                           AttributeCase{"in_place", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A hard link makes the tool write in place; strace makes its calls fail.
class InjectedInPlaceTest : public InPlaceTest {
 protected:
  void SetUp() override {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    InPlaceTest::SetUp();
    ASSERT_EQ(::link(local(path_).constData(), local(link_).constData()), 0);
  }
  static QStringList strace(const QStringList &injections) {
    QStringList prefix{u"strace"_qs, u"-f"_qs, u"-qq"_qs, u"-o"_qs, u"/dev/null"_qs};
    for (const QString &injection : injections) prefix << u"-e"_qs << u"inject="_qs + injection;
    return prefix;
  }
  const QString link_ = dir_.filePath(u"link.txt"_qs);
};

TEST_F(InjectedInPlaceTest, FailureAfterTheNewBytesPutsTheOldContentBack) {
  // The new, longer text is in the file when cutting it to size fails.
  const ToolRun run = runWrite(strace({u"ftruncate:error=EIO:when=1"_qs}), path_, u"new and longer text"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EIO);
  EXPECT_TRUE(run.reason.contains(u"元の内容に戻しました"_qs)) << run.reason.toStdString();
  EXPECT_EQ(readBytes(path_), "old text");
  EXPECT_EQ(readBytes(link_), "old text");
  EXPECT_EQ(entryNames(dir_.path()), (QStringList{u"link.txt"_qs, u"shared.txt"_qs}));
}

// The first fsync makes the copy's name in its folder durable; the second
// is the file's own.
TEST_F(InjectedInPlaceTest, FailedSyncPutsTheOldContentBack) {
  const ToolRun run = runWrite(strace({u"fsync:error=EIO:when=2"_qs}), path_, u"new"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EIO);
  EXPECT_EQ(readBytes(path_), "old text");
  EXPECT_EQ(entryNames(dir_.path()), (QStringList{u"link.txt"_qs, u"shared.txt"_qs}));
}

TEST_F(InjectedInPlaceTest, WhenTheOldContentCannotBePutBackTheMessageNamesTheCopy) {
  const ToolRun run = runWrite(strace({u"fsync:error=EIO:when=2"_qs, u"pwrite64:error=EIO:when=2+"_qs}),
                               path_, u"new"_qs);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorCode, EIO);
  const QStringList names = entryNames(dir_.path());
  ASSERT_EQ(names.size(), 3) << names.join(u' ').toStdString();
  const QString copy = dir_.filePath(names.filter(u".koromi-old"_qs).value(0));
  EXPECT_EQ(readBytes(copy), "old text");
  EXPECT_TRUE(run.reason.contains(copy)) << run.reason.toStdString();
}

}  // namespace
}  // namespace koromi::document
