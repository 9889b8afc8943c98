// The text with a gap reads and edits like a plain string, also while the
// whole text handed out is still held, whether or not the text came with
// room at its ends, and while its gap is brought ahead to where the next
// edit will be.
#include "core/document/gaptext.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace koromi::document {
namespace {

// A text as the reader builds it: with room before and behind it.
QString roomy(const QString &text) {
  QString built = GapText::withRoom(text.size());
  built.append(text);
  return built;
}

class GapTextStart : public ::testing::TestWithParam<bool> {};

TEST_P(GapTextStart, EditsHereAndThereReadLikeAPlainString) {
  const QString pieces[] = {"a", "\r\n", "日本語", "", QString(5000, u'x')};
  QRandomGenerator random(11);
  QString expected = QStringLiteral("first\r\nsecond\r\n");
  GapText text;
  text.assign(GetParam() ? roomy(expected) : expected);
  QString held;  // the whole text kept by someone, now and then
  QString heldWas;  // a deep copy of it
  for (int step = 0; step < 3000; ++step) {
    const qsizetype pos = random.bounded(int(expected.size() + 1));
    const qsizetype removed = random.bounded(int(std::min<qsizetype>(6, expected.size() - pos) + 1));
    const QString &inserted = pieces[random.bounded(int(std::size(pieces)))];
    expected.replace(pos, removed, inserted);
    text.replace(pos, removed, inserted);
    ASSERT_EQ(text.size(), expected.size()) << step;
    const qsizetype from = random.bounded(int(expected.size() + 1));
    const qsizetype length = random.bounded(int(expected.size() - from + 1));
    ASSERT_EQ(text.mid(from, length), expected.mid(from, length)) << step;
    ASSERT_EQ(held, heldWas) << step;  // the edits never reach it
    if (step % 5 == 0) {  // a few slices of readying a place, now and then to the end
      const qsizetype next = random.bounded(int(expected.size() + 1));
      for (int slice = 0; slice < (step % 10 == 0 ? 1000 : 3); ++slice)
        if (text.prepareEditAt(next, 7)) break;
      ASSERT_EQ(text.mid(0, text.size()), expected) << step;
      ASSERT_EQ(held, heldWas) << step;
    }
    if (step % 7 == 0) {
      held = text.whole();
      heldWas = QString(held.constData(), held.size());
      ASSERT_EQ(held, expected) << step;
    }
    if (step % 7 == 3) held = heldWas = QString();
  }
  EXPECT_EQ(text.whole(), expected);
}

INSTANTIATE_TEST_SUITE_P(PlainAndRoomy, GapTextStart, ::testing::Bool());

// The first edits of a freshly read text, near its start, in its middle and
// near its end, each followed by typing there and by the whole text.
TEST(GapText, FirstEditsOfAReadTextKeepItExact) {
  QString original;
  for (int i = 0; i < 20000; ++i) original.append(QStringLiteral("行%1\r\n").arg(i));
  for (const qsizetype at : {qsizetype(0), qsizetype(1), original.size() / 2, original.size() - 1,
                             original.size()}) {
    SCOPED_TRACE(at);
    QString expected = original;
    GapText text;
    text.assign(roomy(original));
    for (int typed = 0; typed < 9000; ++typed) {  // past the first widening of the gap
      text.replace(at + typed, 0, u"字");
      expected.insert(at + typed, u'字');
      if (typed % 3001 == 0) {
        ASSERT_EQ(text.whole(), expected) << typed;
      }
    }
    text.replace(0, 2, u"");  // and an edit at the other end
    expected.remove(0, 2);
    text.replace(expected.size(), 0, u"末");
    expected.append(u'末');
    ASSERT_EQ(text.mid(0, text.size()), expected);
    ASSERT_EQ(text.whole(), expected);
  }
}

// Readied ahead near the start, in the middle and near the end of a read
// text, from a gap left anywhere by typing, and then edited there: the text
// reads the same throughout, and the readying ends.
TEST(GapText, ReadyingAPlaceAheadKeepsTheTextAndEnds) {
  QString original;
  for (int i = 0; i < 60000; ++i) original.append(QStringLiteral("行%1\r\n").arg(i));
  const qsizetype size = original.size();
  struct Case {
    qsizetype typedAt, readyAt;
  } const cases[] = {{size, 1}, {size, size / 2}, {0, size - 1}, {size / 3, size / 2},
                     {size / 2, 0}, {size / 2, size}, {-1, size / 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.typedAt << " -> " << c.readyAt);
    QString expected = original;
    GapText text;
    text.assign(roomy(original));
    if (c.typedAt >= 0) {  // a gap left there, nearly used up
      for (int typed = 0; typed < 4090; ++typed) {
        text.replace(c.typedAt + typed, 0, u"字");
        expected.insert(c.typedAt + typed, u'字');
      }
    } else {
      ASSERT_EQ(text.whole(), expected);  // no gap at all
    }
    int slices = 0;
    while (!text.prepareEditAt(c.readyAt, 5000)) {
      ASSERT_LT(++slices, 1000);
      if (slices % 17 == 0) {
        ASSERT_EQ(text.mid(0, text.size()), expected) << slices;
      }
    }
    for (int typed = 0; typed < 3; ++typed) {
      text.replace(c.readyAt + typed, 0, u"末");
      expected.insert(c.readyAt + typed, u'末');
    }
    ASSERT_EQ(text.mid(0, text.size()), expected);
    ASSERT_EQ(text.whole(), expected);
  }
}

TEST(GapText, AHeldWholeTextStaysAsItWas) {
  GapText text;
  text.assign(QStringLiteral("abc"));
  text.replace(1, 0, u"X");
  const QString held = text.whole();
  text.replace(0, 2, u"yy");
  EXPECT_EQ(held, QStringLiteral("aXbc"));
  EXPECT_EQ(text.whole(), QStringLiteral("yybc"));
  EXPECT_EQ(text.at(1), u'y');
}

}  // namespace
}  // namespace koromi::document
