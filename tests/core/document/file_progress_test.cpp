// Long reads and writes stopped at once, half-way and at the end: a stopped
// read gives no text, a stopped save leaves the old file as it was and
// nothing beside it, whichever way the file is written.

#include "core/document/textfile.h"

#include "file_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace koromi::document {
namespace {

using test::entryNames;
using test::local;
using test::readBytes;
using test::writeBytes;

// Counts the calls and stops at call `stopAt` (never when 0).
class StopAt : public FileProgress {
 public:
  explicit StopAt(int stopAt) : stopAt_(stopAt) {}
  bool proceed(qint64 done, qint64 total) override {
    EXPECT_LE(done, total);
    return ++calls_ != stopAt_;
  }
  int calls() const { return calls_; }

 private:
  int stopAt_;
  int calls_ = 0;
};

// More than two pieces, so there is a middle to stop at.
QByteArray longText() { return QByteArray(2 * kProgressPiece + 1000, 'a') + "\r\nend\r\n"; }

enum class When { AtOnce, HalfWay, AtTheEnd };

int callFor(When when, int calls) {
  switch (when) {
    case When::AtOnce: return 1;
    case When::HalfWay: return (calls + 1) / 2;
    case When::AtTheEnd: return calls;
  }
  return 0;
}

class FileProgressTest : public test::FileTest, public ::testing::WithParamInterface<When> {};

TEST_P(FileProgressTest, StoppedReadGivesNoText) {
  const QString path = pathOf(u"long.txt"_qs);
  writeBytes(path, longText());
  StopAt counting(0);
  const ReadResult whole = ReadDocumentFile(path, &counting);
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(whole.document.text, ReadDocumentFile(path).document.text);
  ASSERT_GE(counting.calls(), 3);

  StopAt stop(callFor(GetParam(), counting.calls()));
  const ReadResult read = ReadDocumentFile(path, &stop);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error.code, ECANCELED);
  EXPECT_TRUE(read.document.text.isEmpty());
  EXPECT_EQ(stop.calls(), callFor(GetParam(), counting.calls()));
}

// A second name makes the save write in place instead of replacing.
TEST_P(FileProgressTest, StoppedSaveLeavesTheOldFile) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replacing");
    const QString path = pathOf(u"saved.txt"_qs);
    const QString link = pathOf(u"second name.txt"_qs);
    writeBytes(path, "old text\r\n");
    if (inPlace) {
      ASSERT_EQ(::link(local(path).constData(), local(link).constData()), 0);
    }
    const QStringList before = entryNames(folder());

    const QString probe = pathOf(u"probe.txt"_qs);
    StopAt counting(0);
    ASSERT_TRUE(writeFileSafely(probe, longText(), &counting).ok);
    ASSERT_TRUE(QFile::remove(probe));
    ASSERT_GE(counting.calls(), 3);

    StopAt stop(callFor(GetParam(), counting.calls()));
    const WriteResult written = writeFileSafely(path, longText(), &stop);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.code, ECANCELED);
    EXPECT_EQ(readBytes(path), "old text\r\n");
    EXPECT_EQ(entryNames(folder()), before);
    if (inPlace) {
      EXPECT_EQ(readBytes(link), "old text\r\n");
    }

    StopAt never(0);
    EXPECT_TRUE(writeFileSafely(path, longText(), &never).ok);
    EXPECT_EQ(readBytes(path), longText());
    QFile::remove(path);
    QFile::remove(link);
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, FileProgressTest,
                         ::testing::Values(When::AtOnce, When::HalfWay, When::AtTheEnd));

}  // namespace
}  // namespace koromi::document
