/*
 * Runs the folder listing on a real temporary folder and checks which names come back, in what
 * order and with which error. The fixture builds a fresh folder for each of its tests, with hidden
 * entries, links and a pipe in it, and the tests compare what is listed with fixed expectations.
 * Two tests at the end need no folder: one checks the sort order against Qt's collator, the other
 * the list of a folder's ancestors.
 */
#include "core/findopen/folderlisting.h"
#include "bytefolder.h"
#include "core/document/pathbytes.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace koromi::findopen {
namespace {

class FolderListingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char *folder : {"beta", "Alpha", "gamma", ".hidden"})
      ASSERT_TRUE(QDir(root()).mkdir(folder));
    for (const char *file : {"b.txt", "A.TXT", "c.ini", "d.htm", ".secret.txt", "readme"})
      touch(root() + "/" + file);
    // Link targets are relative to the folder that holds the link. A link to a folder is listed as
    // a folder and a link to a file as a file, while the pipe is left out although its name fits
    // *.txt.
    ASSERT_EQ(symlink("Alpha", document::pathToBytes(root() + "/linked").constData()), 0);
    ASSERT_EQ(symlink("b.txt", document::pathToBytes(root() + "/link.txt").constData()), 0);
    ASSERT_EQ(mkfifo(document::pathToBytes(root() + "/pipe.txt").constData(), 0600), 0);
  }

  static void touch(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QString root() const { return document::pathFromBytes(dir_.path()); }

  test::ByteNamedTempFolder dir_;
};

TEST_F(FolderListingTest, SubFoldersSortedWithoutHiddenOnes) {
  const FolderListing listing = listSubFolders(root());
  ASSERT_TRUE(listing.ok);
  EXPECT_EQ(listing.names, (QStringList{"Alpha", "beta", "gamma", "linked"}));
}

TEST_F(FolderListingTest, FilesMatchingThePatternOnlyRegularOnes) {
  const FolderListing listing = listMatchingFiles(root(), FilePattern(u"*.txt;*.ini"));
  ASSERT_TRUE(listing.ok);
  EXPECT_EQ(listing.names, (QStringList{"A.TXT", "b.txt", "c.ini", "link.txt"}));
  EXPECT_EQ(listMatchingFiles(root(), FilePattern(u"*.htm")).names, QStringList{"d.htm"});
}

TEST_F(FolderListingTest, NameThatIsNotUtf8IsListedAndRoundTrips) {
  const QByteArray name = "\x83\x81\x83\x82.txt";  // メモ in Shift-JIS
  const QByteArray path = document::pathToBytes(root()) + "/" + name;
  const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const FolderListing listing = listMatchingFiles(root(), FilePattern(u"*.txt"));
  ASSERT_TRUE(listing.names.contains(document::pathFromBytes(name)));
  EXPECT_EQ(document::pathToBytes(root() + "/" + document::pathFromBytes(name)), path);
}

TEST_F(FolderListingTest, MissingFolderReportsItsError) {
  const FolderListing listing = listSubFolders(root() + "/absent");
  EXPECT_FALSE(listing.ok);
  EXPECT_EQ(listing.error, ENOENT);
  EXPECT_TRUE(listing.names.isEmpty());
}

TEST_F(FolderListingTest, StopRequestedEndsTheListingNotOk) {
  int asked = 0;
  // The callback says no at the first call and yes from the second, so the listing is under way
  // when it is stopped. Error 0 beside a false ok tells a stop from a failure.
  const FolderListing listing = listSubFolders(root(), [&asked] { return ++asked > 1; });
  EXPECT_FALSE(listing.ok);
  EXPECT_EQ(listing.error, 0);
  EXPECT_EQ(folderOpenError(root()), 0);
  EXPECT_EQ(folderOpenError(root() + "/absent"), ENOENT);
}

// The order of a sorted list is the collator's, whatever way it is reached.
TEST(SortLikeListBox, AgreesWithTheCollatorInEveryLocale) {
  const QStringList names{"b.txt", "A.TXT", "a.txt", "メモ.txt", "めも.txt", "ﾒﾓ.txt", "10.txt", "9.txt",
                          "Zebra", "zebra", "_x", "é.txt", "e.txt", document::pathFromBytes("\x83\x81.txt")};
  const QLocale saved;
  for (const char *locale : {"C", "ja_JP", "en_US", "de_DE"}) {
    // A collator built without a locale takes the default of that moment, so each round builds its
    // own after this change.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    QStringList sorted = names;
    sortLikeListBox(sorted);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype i = 1; i < sorted.size(); ++i) {
      const int order = collator.compare(sorted[i - 1], sorted[i]);
      // Names the collator ranks equal must follow code unit order: if it sees A.TXT and a.txt as
      // equal, A (0x41) comes before a (0x61).
      EXPECT_TRUE(order < 0 || (order == 0 && sorted[i - 1] < sorted[i]))
          << locale << ": " << sorted[i - 1].toStdString() << " before " << sorted[i].toStdString();
    }
  }
  QLocale::setDefault(saved);
}

TEST(FolderAncestors, FromTheRootDown) {
  EXPECT_EQ(folderAncestors("/home/user/docs"),
            (QStringList{"/", "/home", "/home/user", "/home/user/docs"}));
  EXPECT_EQ(folderAncestors("/"), QStringList{"/"});
}

}  // namespace
}  // namespace koromi::findopen
