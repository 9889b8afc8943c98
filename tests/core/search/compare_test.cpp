#include "search/compare.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>

namespace koromi::search {
namespace {

struct FindCase {
  const char16_t *text;
  const char16_t *search;
  qsizetype start;
  CompareMode mode;
  qsizetype expected;
};

class FindInTextCases : public testing::TestWithParam<FindCase> {};

TEST_P(FindInTextCases, FindsTheFirstMatchAtOrAfterStart) {
  const FindCase &c = GetParam();
  EXPECT_EQ(FindInText(QString::fromUtf16(c.text), QString::fromUtf16(c.search), c.start, c.mode),
            c.expected)
      << QString::fromUtf16(c.text).toStdString() << " / "
      << QString::fromUtf16(c.search).toStdString() << " from " << c.start;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindInTextCases,
    testing::Values(
        FindCase{u"xxABC", u"abc", 1, TextCompare, 3},
        FindCase{u"xxＡＢＣ", u"abc", 1, TextCompare, 3},
        FindCase{u"xxａｂｃ", u"abc", 1, TextCompare, 3},
        FindCase{u"xxａＢc", u"AbＣ", 1, TextCompare, 3},
        FindCase{u"それはカナです", u"かな", 1, TextCompare, 4},
        FindCase{u"それはｶﾅです", u"かな", 1, TextCompare, 4},
        FindCase{u"全角\u3000空白", u"角 空", 1, TextCompare, 2},
        FindCase{u"ABC ＡＢＣ ａｂｃ abc", u"abc", 1, BinaryCompare, 13},
        FindCase{u"カナ", u"かな", 1, BinaryCompare, 0},
        FindCase{u"ｶﾞ", u"が", 1, TextCompare, 0},  // two units never match one
        FindCase{u"abcabc", u"abc", 2, TextCompare, 4},
        FindCase{u"abcabc", u"abc", 4, BinaryCompare, 4},
        FindCase{u"abcabc", u"abc", 5, BinaryCompare, 0},  // a match may not run past the end
        FindCase{u"abc", u"c", 3, TextCompare, 3},
        FindCase{u"abc", u"c", 4, TextCompare, 0},  // start behind the last character
        FindCase{u"abc", u"a", 100, BinaryCompare, 0},
        FindCase{u"abc", u"a", 0, BinaryCompare, 1},  // start below 1 counts as 1
        FindCase{u"", u"a", 1, TextCompare, 0},
        FindCase{u"", u"", 1, BinaryCompare, 0},
        FindCase{u"abc", u"", 1, TextCompare, 0},  // an empty search text finds nothing
        FindCase{u"abc", u"", 1, BinaryCompare, 0},
        FindCase{u"ab", u"abc", 1, TextCompare, 0},
        FindCase{u"一行\r\n二行", u"\r\n二", 1, TextCompare, 3},
        FindCase{u"\xD800\xDC80z", u"\xDC80z", 1, BinaryCompare, 2},
        FindCase{u"\xDC80z", u"\xDC81z", 1, TextCompare, 0}));

TEST(TextEquals, IgnoresCaseWidthAndKanaOnlyUnderTextCompare) {
  EXPECT_TRUE(TextEquals(u"Ｋｏｒｏｍｉ", u"KOROMI", TextCompare));
  EXPECT_TRUE(TextEquals(u"ひらがなカタカナ", u"ヒラガナかたかな", TextCompare));
  EXPECT_TRUE(TextEquals(u"ﾊﾝｶｸ", u"はんかく", TextCompare));
  EXPECT_TRUE(TextEquals(u"", u"", TextCompare));
  EXPECT_FALSE(TextEquals(u"Ｋｏｒｏｍｉ", u"KOROMI", BinaryCompare));
  EXPECT_FALSE(TextEquals(u"abc", u"abcd", TextCompare));
  EXPECT_FALSE(TextEquals(u"がっこう", u"かっこう", TextCompare));
  EXPECT_TRUE(TextEquals(u"exact", u"exact", BinaryCompare));
}

TEST(FindNext, StartsBehindTheSelectionSoMatchesDoNotOverlap) {
  const QString text = u"aaaa"_qs;
  qsizetype p = FindNext(text, 0, 0, u"aa", true, TextCompare);
  EXPECT_EQ(p, 1);
  p = FindNext(text, p - 1, 2, u"aa", false, TextCompare);
  EXPECT_EQ(p, 3);
  p = FindNext(text, p - 1, 2, u"aa", false, TextCompare);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(FindNext(text, 4, 0, u"aa", true, TextCompare), 1);  // from the top again
  EXPECT_EQ(FindNext(text, 4, 0, u"a", false, BinaryCompare), 0);  // caret at the end
}

// Every reported match equals the search text, and no earlier run does.
TEST(FindInText, AgreesWithTextEqualsOnRandomTexts) {
  const char16_t alphabet[] = u"aAａＡあアｱbか\r\n";
  std::mt19937 random(7);
  auto randomText = [&](int maxLength) {
    QString s;
    const int length = int(random() % (maxLength + 1));
    for (int i = 0; i < length; ++i) s += QChar(alphabet[random() % (std::size(alphabet) - 1)]);
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const QString text = randomText(12);
    const QString search = randomText(3);
    const CompareMode mode = round % 2 ? TextCompare : BinaryCompare;
    const qsizetype start = 1 + qsizetype(random() % 14);
    qsizetype expected = 0;
    for (qsizetype p = start; !search.isEmpty() && p + search.size() - 1 <= text.size(); ++p) {
      if (TextEquals(QStringView(text).sliced(p - 1, search.size()), search, mode)) {
        expected = p;
        break;
      }
    }
    ASSERT_EQ(FindInText(text, search, start, mode), expected)
        << text.toStdString() << " / " << search.toStdString() << " from " << start;
  }
}

qsizetype naiveFind(QStringView text, QStringView search, qsizetype start, CompareMode mode) {
  for (qsizetype p = start; p + search.size() - 1 <= text.size(); ++p)
    if (TextEquals(text.sliced(p - 1, search.size()), search, mode)) return p;
  return 0;
}

// Long runs of near-matches, where checking candidate after candidate would
// take time quadratic in the length.
TEST(FindInText, FindsInHighlyRepetitiveTexts) {
  const QString run = QString(20000, u'a');
  const QString mixedRun = u"aAａ"_qs.repeated(7000);
  const QString pairs = u"ab"_qs.repeated(10000);
  struct Case {
    QString text, search;
    qsizetype start;
  } cases[] = {
      {run + u"b"_qs, QString(500, u'a') + u"b"_qs, 1},
      {run + u"b"_qs, QString(500, u'a') + u"b"_qs, 19000},
      {run, QString(500, u'a') + u"b"_qs, 1},
      {mixedRun + u"B"_qs + mixedRun, QString(900, u'A') + u"ｂ"_qs, 1},
      {pairs + u"abc"_qs + pairs, u"ab"_qs.repeated(300) + u"abc"_qs, 1},
      {pairs + u"abc"_qs + pairs + u"abc"_qs, u"ab"_qs.repeated(300) + u"abc"_qs, 20000},
      {pairs, u"ab"_qs.repeated(300) + u"b"_qs, 1},
  };
  for (const Case &c : cases) {
    for (CompareMode mode : {BinaryCompare, TextCompare}) {
      EXPECT_EQ(FindInText(c.text, c.search, c.start, mode),
                naiveFind(c.text, c.search, c.start, mode))
          << c.text.size() << " " << c.search.size() << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace koromi::search
