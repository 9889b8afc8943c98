// Paragraph starts kept up to date edit by edit agree with starts found afresh.
#include "core/document/paragraphindex.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

namespace koromi::document {
namespace {

void expectSameStarts(const ParagraphIndex &kept, const QString &text) {
  ParagraphIndex fresh;
  fresh.rebuild(text);
  ASSERT_EQ(kept.count(), fresh.count());
  for (qsizetype k = 0; k < fresh.count(); ++k) ASSERT_EQ(kept.start(k), fresh.start(k)) << k;
}

TEST(ParagraphIndex, BreaksBehindEveryLfButNotAtALoneCr) {
  ParagraphIndex index;
  index.rebuild(u"ab\r\ncd\nef\rgh\r\n");
  ASSERT_EQ(index.count(), 4);
  EXPECT_EQ(index.start(1), 4);
  EXPECT_EQ(index.start(2), 7);
  EXPECT_EQ(index.start(3), 14);
  EXPECT_EQ(index.find(3), 0);   // the LF of a CR LF belongs to its line
  EXPECT_EQ(index.find(10), 2);  // beyond the lone CR, still the same line
  EXPECT_EQ(index.find(14), 3);
}

// Found a piece at a time, as the reader of a file does, the starts are
// those found in one go, wherever the pieces end (between a CR and its LF,
// right behind an LF); a stop leaves the first paragraph only.
TEST(ParagraphIndex, FoundInPiecesAgreesWithFoundWhole) {
  const QString text = u"ab\r\ncd\n\nef\rgh\r\n\r\n日本\n"_qs.repeated(50);
  for (const qsizetype piece : {1, 2, 3, 4, 5, 7, 64, 1000, 100000}) {
    SCOPED_TRACE(piece);
    ParagraphIndex index;
    qsizetype calls = 0, lastDone = 0;
    ASSERT_TRUE(index.rebuild(
        text, [&](qsizetype done) { ++calls, lastDone = done; return true; }, piece));
    expectSameStarts(index, text);
    EXPECT_EQ(calls, (text.size() + piece - 1) / piece);
    EXPECT_EQ(lastDone, text.size());
    ParagraphIndex stopped;
    EXPECT_FALSE(stopped.rebuild(text, [](qsizetype) { return false; }, piece));
    EXPECT_EQ(stopped.count(), 1);
  }
}

TEST(ParagraphIndex, EditsHereAndThereKeepEveryStartRight) {
  const QString pieces[] = {"a", "\r\n", "\n", "\r", "日本語", "xy\r\nz\n", ""};
  QRandomGenerator random(7);
  QString text = QStringLiteral("first\r\nsecond\nthird\r\n");
  ParagraphIndex index;
  index.rebuild(text);
  for (int step = 0; step < 2000; ++step) {
    // Mostly edits near the last one, like typing, with jumps in between.
    const qsizetype pos = random.bounded(int(text.size() + 1));
    const qsizetype removed = random.bounded(int(std::min<qsizetype>(4, text.size() - pos) + 1));
    const QString &inserted = pieces[random.bounded(int(std::size(pieces)))];
    text.replace(pos, removed, inserted);
    index.update(pos, removed, inserted);
    expectSameStarts(index, text);
    if (testing::Test::HasFatalFailure()) FAIL() << "after step " << step;
  }
}

TEST(ParagraphIndex, ReplacingEverythingStartsOver) {
  QString text = QStringLiteral("a\r\nb\r\nc");
  ParagraphIndex index;
  index.rebuild(text);
  const QString other = QStringLiteral("\n\n\r\nxyz\r\n");
  index.update(0, text.size(), other);
  expectSameStarts(index, other);
}

}  // namespace
}  // namespace koromi::document
