// The text with a gap reads and edits like a plain string, also while the
// whole text handed out is still held.
#include "core/document/gaptext.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace koromi::document {
namespace {

TEST(GapText, EditsHereAndThereReadLikeAPlainString) {
  const QString pieces[] = {"a", "\r\n", "日本語", "", QString(5000, u'x')};
  QRandomGenerator random(11);
  QString expected = QStringLiteral("first\r\nsecond\r\n");
  GapText text;
  text.assign(expected);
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
    if (step % 7 == 0) {
      held = text.whole();
      heldWas = QString(held.constData(), held.size());
      ASSERT_EQ(held, expected) << step;
    }
    if (step % 7 == 3) held = heldWas = QString();
  }
  EXPECT_EQ(text.whole(), expected);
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
