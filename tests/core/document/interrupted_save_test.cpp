// A save killed at any of its system calls loses nothing: opening the file
// again finds either the old or the new content, or the copy that the
// interrupted save left, under the name that says what it holds.

#include "core/document/interruptedsave.h"

#include "file_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace koromi::document {
namespace {

using test::local;
using test::readBytes;
using test::runTool;
using test::straceWorks;
using test::writeBytes;

// The new text is the shorter, so that an in-place write cut off before the
// file is cut to size leaves it torn: the new text, then the old one's rest.
constexpr QByteArrayView kOld = "the old text of the file, longer than the new one\r\n";
constexpr QByteArrayView kNew = "the new text\r\n";

// One system call of a run: its name and how many calls of that name came
// before it and it (strace's when=).
struct Call {
  QString name;
  int occurrence = 0;
};

class InterruptedSaveTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    qputenv("XDG_CACHE_HOME", local(cache_.path()));
    reset();
  }
  void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

  bool inPlace() const { return GetParam(); }

  // The old file again, without copies; a second name makes the save write
  // in place.
  void reset() {
    for (const InterruptedSave &copy : findInterruptedSaves(path_)) removeInterruptedSave(copy);
    QFile::remove(link_);
    writeBytes(path_, kOld);
    if (inPlace()) {
      ASSERT_EQ(::link(local(path_).constData(), local(link_).constData()), 0);
    }
  }

  QStringList strace(const QStringList &options) const {
    QStringList prefix{u"strace"_qs, u"-qq"_qs, u"-E"_qs, u"XDG_CACHE_HOME="_qs + cache_.path()};
    return prefix + options;
  }

  // The calls of a save from its first look at the file on.
  std::vector<Call> callsOfTheSave() const {
    const QString log = dir_.filePath(u"trace"_qs);
    runTool(strace({u"-o"_qs, log}), {u"write"_qs, path_, QString::fromLatin1(kNew)});
    std::vector<Call> calls;
    std::map<QString, int> seen;
    bool inSave = false;
    static const QRegularExpression name(u"^([a-z0-9_]+)\\("_qs);
    for (const QByteArray &line : readBytes(log).split('\n')) {
      const QRegularExpressionMatch m = name.match(QString::fromUtf8(line));
      if (!m.hasMatch()) continue;
      const QString call = m.captured(1);
      const int occurrence = ++seen[call];
      if (!inSave && line.contains(local(path_))) inSave = true;
      if (inSave && call != u"exit_group"_qs) calls.push_back({call, occurrence});
    }
    return calls;
  }

  QTemporaryDir dir_;
  QTemporaryDir cache_;
  const QString path_ = dir_.filePath(u"f.txt"_qs);
  const QString link_ = dir_.filePath(u"other name.txt"_qs);
};

TEST_P(InterruptedSaveTest, KilledAtEveryCallLeavesTheOldOrNewTextOrAReportedCopy) {
  const std::vector<Call> calls = callsOfTheSave();
  ASSERT_GT(calls.size(), 5u);
  int reported = 0, torn = 0;
  for (const Call &call : calls) {
    reset();
    const QString inject = u"inject=%1:signal=SIGKILL:when=%2"_qs.arg(call.name).arg(call.occurrence);
    runTool(strace({u"-o"_qs, u"/dev/null"_qs, u"-e"_qs, inject}),
            {u"write"_qs, path_, QString::fromLatin1(kNew)});
    const QByteArray now = readBytes(path_);
    const std::vector<InterruptedSave> copies = findInterruptedSaves(path_);
    const std::string where = call.name.toStdString() + " #" + std::to_string(call.occurrence);
    if (now != kOld && now != kNew) {
      // A torn file: the copy of its old content is there, and says so.
      ++torn;
      ASSERT_FALSE(copies.empty()) << where << ": torn file and no copy";
      EXPECT_EQ(copies.front().kind, SaveCopyKind::OldContent) << where;
      EXPECT_EQ(readBytes(copies.front().copyPath), kOld) << where;
    }
    for (const InterruptedSave &copy : copies) {
      ++reported;
      const QByteArray held = readBytes(copy.copyPath);
      if (copy.kind == SaveCopyKind::OldContent)
        EXPECT_TRUE(kOld.startsWith(held)) << where << ": " << held.toStdString();
      else
        EXPECT_TRUE(kNew.startsWith(held)) << where << ": " << held.toStdString();
      EXPECT_TRUE(QFileInfo(copy.copyPath).fileName().contains(u"f.txt.koromi-"_qs)) << where;
    }
  }
  EXPECT_GT(reported, 0);  // some kill falls while a copy exists
  if (inPlace()) {
    EXPECT_GT(torn, 0);  // and some between the write and the cut
  }
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndAtomic, InterruptedSaveTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "InPlace" : "Atomic"; });

}  // namespace
}  // namespace koromi::document
