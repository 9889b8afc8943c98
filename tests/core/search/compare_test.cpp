#include "core/search/compare.h"

#include <gtest/gtest.h>

#include <QString>

#include "kanareference.h"

#include <random>

namespace koromi::search {
namespace {

struct FindCase {
  const char16_t *text;
  const char16_t *search;
  qsizetype start;
  CompareMode mode;
  Match expected;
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
        FindCase{u"xxABC", u"abc", 1, TextCompare, {3, 3}},
        FindCase{u"xxＡＢＣ", u"abc", 1, TextCompare, {3, 3}},
        FindCase{u"xxａｂｃ", u"abc", 1, TextCompare, {3, 3}},
        FindCase{u"xxａＢc", u"AbＣ", 1, TextCompare, {3, 3}},
        FindCase{u"それはカナです", u"かな", 1, TextCompare, {4, 2}},
        FindCase{u"それはｶﾅです", u"かな", 1, TextCompare, {4, 2}},
        FindCase{u"全角\u3000空白", u"角 空", 1, TextCompare, {2, 3}},
        FindCase{u"ABC ＡＢＣ ａｂｃ abc", u"abc", 1, BinaryCompare, {13, 3}},
        FindCase{u"カナ", u"かな", 1, BinaryCompare, {}},
        // A half-width kana and its mark are the voiced kana they stand for.
        FindCase{u"ｶﾞｽ", u"ガス", 1, TextCompare, {1, 3}},
        FindCase{u"パス", u"ﾊﾟｽ", 1, TextCompare, {1, 2}},
        FindCase{u"ガ", u"ｶﾞ", 1, TextCompare, {1, 1}},
        FindCase{u"ﾊﾟｽﾜｰﾄﾞ", u"パスワード", 1, TextCompare, {1, 7}},
        FindCase{u"ｶﾞｶ", u"か", 1, TextCompare, {3, 1}},  // never the kana of a pair
        FindCase{u"ｶﾞﾞ", u"゛", 1, TextCompare, {3, 1}},  // nor its mark
        FindCase{u"ｶﾞ", u"ｶﾞ", 2, TextCompare, {}},
        FindCase{u"ｶﾞ", u"カ", 1, BinaryCompare, {}},
        FindCase{u"ｶﾞ", u"ｶ", 1, BinaryCompare, {1, 1}},  // the exact mode sees units only
        FindCase{u"ｱﾞ", u"あ", 1, TextCompare, {1, 1}},  // ｱﾞ stands for no kana
        // a full-width kana and ゛ or ゜, or the combining marks of decomposed
        // text, are the one voiced kana too, and no match splits them
        FindCase{u"カ゛", u"ｶﾞ", 1, TextCompare, {1, 2}},
        FindCase{u"カ゛", u"が", 1, TextCompare, {1, 2}},
        FindCase{u"ハ゜ス", u"パス", 1, TextCompare, {1, 3}},
        FindCase{u"か\u3099す", u"ガス", 1, TextCompare, {1, 3}},
        FindCase{u"ひ\u309Aよ", u"ぴ", 1, TextCompare, {1, 2}},
        FindCase{u"か\u3099", u"か", 1, TextCompare, {}},
        FindCase{u"か゛", u"゛", 1, TextCompare, {}},
        FindCase{u"か\u3099", u"が", 1, BinaryCompare, {}},
        // The look-alikes the file's code page writes to the same bytes.
        FindCase{u"1〜2", u"～", 1, TextCompare, {2, 1}},
        FindCase{u"1〜2", u"～", 1, BinaryCompare, {}},
        FindCase{u"abcabc", u"abc", 2, TextCompare, {4, 3}},
        FindCase{u"abcabc", u"abc", 4, BinaryCompare, {4, 3}},
        FindCase{u"abcabc", u"abc", 5, BinaryCompare, {}},  // a match may not run past the end
        FindCase{u"abc", u"c", 3, TextCompare, {3, 1}},
        FindCase{u"abc", u"c", 4, TextCompare, {}},  // start behind the last character
        FindCase{u"abc", u"a", 100, BinaryCompare, {}},
        FindCase{u"abc", u"a", 0, BinaryCompare, {1, 1}},  // start below 1 counts as 1
        FindCase{u"", u"a", 1, TextCompare, {}},
        FindCase{u"", u"", 1, BinaryCompare, {}},
        FindCase{u"abc", u"", 1, TextCompare, {}},  // an empty search text finds nothing
        FindCase{u"abc", u"", 1, BinaryCompare, {}},
        FindCase{u"ab", u"abc", 1, TextCompare, {}},
        FindCase{u"一行\r\n二行", u"\r\n二", 1, TextCompare, {3, 3}},
        FindCase{u"\xD800\xDC80z", u"\xDC80z", 1, BinaryCompare, {2, 2}},
        FindCase{u"\xDC80z", u"\xDC81z", 1, TextCompare, {}}));

TEST(TextEquals, IgnoresCaseWidthAndKanaOnlyUnderTextCompare) {
  EXPECT_TRUE(TextEquals(u"Ｋｏｒｏｍｉ", u"KOROMI", TextCompare));
  EXPECT_TRUE(TextEquals(u"ひらがなカタカナ", u"ヒラガナかたかな", TextCompare));
  EXPECT_TRUE(TextEquals(u"ﾊﾝｶｸ", u"はんかく", TextCompare));
  EXPECT_TRUE(TextEquals(u"ﾊﾟｽﾜｰﾄﾞ", u"ぱすわーど", TextCompare));
  EXPECT_TRUE(TextEquals(u"", u"", TextCompare));
  EXPECT_FALSE(TextEquals(u"Ｋｏｒｏｍｉ", u"KOROMI", BinaryCompare));
  EXPECT_FALSE(TextEquals(u"abc", u"abcd", TextCompare));
  EXPECT_FALSE(TextEquals(u"がっこう", u"かっこう", TextCompare));
  EXPECT_FALSE(TextEquals(u"ｶﾞ", u"か", TextCompare));
  EXPECT_FALSE(TextEquals(u"ｶﾞ", u"ガ", BinaryCompare));
  EXPECT_TRUE(TextEquals(u"exact", u"exact", BinaryCompare));
}

TEST(TextEquals, TakesTheLookAlikesOfTheCodePageAsOne) {
  const std::pair<char16_t, char16_t> lookAlikes[] = {
      {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x2014, 0x2015},
      {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}};
  for (auto [jis, microsoft] : lookAlikes) {
    const QString a = u"x"_qs + QChar(jis), b = u"X"_qs + QChar(microsoft);
    EXPECT_TRUE(TextEquals(a, b, TextCompare)) << std::hex << unsigned(jis);
    EXPECT_FALSE(TextEquals(a, u"x"_qs + QChar(microsoft), BinaryCompare)) << std::hex << unsigned(jis);
    EXPECT_EQ(FindInText(u"ab"_qs + b, a, 1, TextCompare), (Match{3, 2})) << std::hex << unsigned(jis);
  }
}

// Replace asks whether the selection is an occurrence where it stands.
TEST(IsOccurrence, NeverCutsAKanaFromItsMark) {
  const QString text = u"ｶﾞｽ"_qs;
  EXPECT_TRUE(IsOccurrence(text, 0, 2, u"ガ", TextCompare));
  EXPECT_TRUE(IsOccurrence(text, 0, 3, u"ガス", TextCompare));
  EXPECT_FALSE(IsOccurrence(text, 0, 1, u"カ", TextCompare));
  EXPECT_FALSE(IsOccurrence(text, 1, 2, u"゛す", TextCompare));
  EXPECT_TRUE(IsOccurrence(text, 0, 1, u"ｶ", BinaryCompare));
  EXPECT_FALSE(IsOccurrence(text, 0, 0, u"", TextCompare));
}

TEST(FindNext, StartsBehindTheSelectionSoMatchesDoNotOverlap) {
  const QString text = u"aaaa"_qs;
  Match m = FindNext(text, 0, 0, u"aa", true, TextCompare);
  EXPECT_EQ(m, (Match{1, 2}));
  m = FindNext(text, m.position - 1, 2, u"aa", false, TextCompare);
  EXPECT_EQ(m, (Match{3, 2}));
  m = FindNext(text, m.position - 1, 2, u"aa", false, TextCompare);
  EXPECT_FALSE(m.found());
  EXPECT_EQ(FindNext(text, 4, 0, u"aa", true, TextCompare), (Match{1, 2}));  // from the top again
  EXPECT_FALSE(FindNext(text, 4, 0, u"a", false, BinaryCompare).found());  // caret at the end
}

// Every half-width kana with each mark, in the document and in the search
// text, at the start, in the middle and at the end of a match: the pair
// matches the kana it stands for (or the full-width kana and mark where it
// stands for none), and neither its kana nor its mark matches alone.
TEST(FindInText, TakesEveryHalfwidthKanaWithItsMarkAsOne) {
  const auto &pairs = reference::everyHalfwidthPair();
  ASSERT_EQ(pairs.size(), 2u * 55);  // ｦ-ﾝ but ｰ, each with ﾞ and ﾟ
  int composing = 0;
  for (const reference::HalfwidthPair &pair : pairs) {
    const QString halfwidth = QString(QChar(pair.kana)) + QChar(pair.mark);
    // The full-width kana of the letter's name, e.g. カ for ｶ.
    const QChar kana(reference::charNamed(reference::charName(pair.kana).substr(10)));
    const QChar mark(pair.mark == 0xFF9E ? u'゛' : u'゜');
    const QString fullwidth = pair.composed ? QString(QChar(pair.composed)) : QString(kana) + mark;
    composing += pair.composed != 0;
    const std::string name = reference::charName(pair.kana) + " + " + reference::charName(pair.mark);
    const struct {
      QString before, after;
    } places[] = {{u""_qs, u"えん"_qs}, {u"え"_qs, u"ん"_qs}, {u"えん"_qs, u""_qs}};
    for (const auto &place : places) {
      for (bool halfwidthInDocument : {true, false}) {
        const QString inDocument = halfwidthInDocument ? halfwidth : fullwidth;
        const QString inSearch = halfwidthInDocument ? fullwidth : halfwidth;
        const QString text = u"ｶ"_qs + place.before + inDocument + place.after + u"ﾞ"_qs;
        const QString search = place.before + inSearch + place.after;
        const Match expected{2, place.before.size() + inDocument.size() + place.after.size()};
        EXPECT_EQ(FindInText(text, search, 1, TextCompare), expected) << name;
        EXPECT_EQ(reference::findInText(text, search, 1, TextCompare), expected) << name;
        if (!pair.composed) continue;
        // Part of the pair only: the kana without its mark, or the mark alone.
        if (halfwidthInDocument && !place.before.isEmpty()) {
          EXPECT_FALSE(FindInText(text, place.before + kana, 1, TextCompare).found()) << name;
        }
        if (halfwidthInDocument && !place.after.isEmpty()) {
          EXPECT_FALSE(FindInText(text, QString(mark) + place.after, 1, TextCompare).found()) << name;
        }
      }
    }
  }
  EXPECT_EQ(composing, 15 + 2 * 5 + 1 + 2);  // ｶ-ﾄ, ﾊ-ﾎ voiced and semi-voiced, ｳ, ﾜ and ｦ
}

QString randomText(std::mt19937 &random, int maxLength) {
  static const char16_t alphabet[] = u"aAａＡあアｱbか\r\nｶﾞﾟガがﾊパぱは〜～";
  QString s;
  const int length = int(random() % unsigned(maxLength + 1));
  for (int i = 0; i < length; ++i) s += QChar(alphabet[random() % (std::size(alphabet) - 1)]);
  return s;
}

// Every reported match is the first run of whole fold units that equals the
// search text, and it equals the search text under TextEquals.
TEST(FindInText, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const QString text = randomText(random, 12);
    const QString search = randomText(random, 3);
    const CompareMode mode = round % 2 ? TextCompare : BinaryCompare;
    const qsizetype start = 1 + qsizetype(random() % 14);
    const Match found = FindInText(text, search, start, mode);
    ASSERT_EQ(found, reference::findInText(text, search, start, mode))
        << text.toStdString() << " / " << search.toStdString() << " from " << start;
    if (!found.found()) continue;
    const QStringView run = QStringView(text).sliced(found.position - 1, found.length);
    ASSERT_TRUE(TextEquals(run, search, mode));
    ASSERT_TRUE(IsOccurrence(text, found.position - 1, found.length, search, mode));
    if (mode == TextCompare) {
      ASSERT_TRUE(reference::textEquals(run, search));
    }
  }
}

TEST(TextEquals, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    const QString a = randomText(random, 4);
    const QString b = randomText(random, 4);
    ASSERT_EQ(TextEquals(a, b, TextCompare), reference::textEquals(a, b))
        << a.toStdString() << " / " << b.toStdString();
  }
}

// Long runs of near-matches, where checking candidate after candidate would
// take time quadratic in the length.
TEST(FindInText, FindsInHighlyRepetitiveTexts) {
  const QString run = QString(20000, u'a');
  const QString mixedRun = u"aAａ"_qs.repeated(7000);
  const QString pairs = u"ab"_qs.repeated(10000);
  const QString voiced = u"ｶﾞガが"_qs.repeated(5000);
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
      {voiced + u"ｶ"_qs + voiced, u"が"_qs.repeated(600) + u"か"_qs, 1},
      {voiced + u"ｶﾞｶ"_qs, u"ｶﾞ"_qs.repeated(600) + u"か"_qs, 1},
      {voiced + u"ｶﾞﾞ"_qs, u"が"_qs.repeated(600) + u"゛"_qs, 2},
  };
  for (const Case &c : cases) {
    for (CompareMode mode : {BinaryCompare, TextCompare}) {
      EXPECT_EQ(FindInText(c.text, c.search, c.start, mode),
                reference::findInText(c.text, c.search, c.start, mode))
          << c.text.size() << " " << c.search.size() << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace koromi::search
