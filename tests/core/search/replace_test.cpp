/*
 * Tests replacing one occurrence at a time with ReplaceNext and all of them in one call with
 * ReplaceAll. PassByPass is the yardstick for the latter: it repeats the single step with
 * IsOccurrence and FindInText, and ReplaceAll must reach the same text, selection and count. Fixed
 * cases cover the rules one by one, then random texts compare the two over many rounds. A
 * Selection counts its start from 0 and a Match its position from 1, so the code converts between
 * them by one.
 */
#include "core/search/replace.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string_view>

namespace koromi::search {

// Stands before the unnamed namespace because googletest finds it by argument-dependent lookup,
// which does not look into an unnamed namespace.
void PrintTo(const Selection &s, std::ostream *os) {
  *os << "(" << s.start << "," << s.length << ")";
}

namespace {

struct Document {
  QString text;
  Selection selection;
};

// The Replace button pressed until it finds nothing, one step at a time.
struct PassByPass {
  // Holds the state after the last pass once the constructor is done.
  Document document;
  int replacements = 0;

  // Each pass replaces the selection if it is an occurrence, then selects the next one. With
  // "aaa", a and aa, the first pass only selects {0,1}; the next three replace and leave the caret
  // at 2, 4 and 6, which gives "aaaaaa" and 3 replacements.
  PassByPass(const Document &start, QStringView search, QStringView replacement, bool fromTop,
             CompareMode mode)
      : document(start) {
    // The limit turns an endless run into a test failure. A run that ends returns from inside the
    // loop.
    for (int pass = 0; pass < 10000; ++pass) {
      Selection &sel = document.selection;
      if (IsOccurrence(document.text, sel.start, sel.length, search, mode)) {
        document.text.replace(sel.start, sel.length, replacement.toString());
        // The caret goes behind the replacement, so inserted text is not searched again; otherwise
        // replacing a by aa would not end.
        sel = {sel.start + replacement.size(), 0};
        ++replacements;
      }
      const Match found = FindInText(document.text, search, fromTop ? 1 : sel.start + 1, mode);
      // Only the first search goes from the top. Going back each time would find a replacement
      // that contains the search text over and over.
      fromTop = false;
      // The selection stays as it is: the caret behind the last replacement, or the initial
      // selection if nothing was found.
      if (!found.found()) return;
      sel = {found.position - 1, found.length};
    }
    ADD_FAILURE() << "the passes did not come to an end";
  }
};

TEST(ReplaceNext, ReplacesTheSelectedOccurrenceAndSelectsTheNext) {
  const ReplaceStep step = ReplaceNext(u"abc ABC abc", 0, 3, u"abc", u"xy", false, TextCompare);
  EXPECT_TRUE(step.replaced);
  EXPECT_TRUE(step.found);
  EXPECT_EQ(step.text, u"xy ABC abc"_qs);
  EXPECT_EQ(step.selection, (Selection{3, 3}));
}

// The search text has two units, but ｶﾞｽ has three, so the length selected must come from the
// match.
TEST(ReplaceNext, SelectsAMatchOfAnotherLengthWhole) {
  const ReplaceStep step = ReplaceNext(u"ガスとｶﾞｽ", 0, 2, u"ガス", u"瓦斯", false, TextCompare);
  EXPECT_TRUE(step.replaced);
  EXPECT_EQ(step.text, u"瓦斯とｶﾞｽ"_qs);
  EXPECT_EQ(step.selection, (Selection{3, 3}));
  const ReplaceStep next = ReplaceNext(step.text, 3, 3, u"ガス", u"瓦斯", false, TextCompare);
  EXPECT_EQ(next.text, u"瓦斯と瓦斯"_qs);
  EXPECT_FALSE(next.found);
}

TEST(ReplaceNext, OnlySelectsWhenTheSelectionIsNoOccurrence) {
  // The search starts at the selection start, not behind the selection.
  const ReplaceStep step = ReplaceNext(u"xabc abc", 1, 2, u"abc", u"Z", false, BinaryCompare);
  EXPECT_FALSE(step.replaced);
  EXPECT_EQ(step.text, u"xabc abc"_qs);
  // The selected "ab" starts at 1, and so does this match. A search from behind the selection, at
  // 3, would have given {5,3}.
  EXPECT_EQ(step.selection, (Selection{1, 3}));
}

TEST(ReplaceNext, AtTheEndLeavesTheCaretBehindTheReplacement) {
  const ReplaceStep step = ReplaceNext(u"one two", 4, 3, u"TWO", u"2", false, TextCompare);
  EXPECT_TRUE(step.replaced);
  EXPECT_FALSE(step.found);
  EXPECT_EQ(step.text, u"one 2"_qs);
  EXPECT_EQ(step.selection, (Selection{5, 0}));
}

TEST(ReplaceNext, FromTopSearchesTheWholeTextAfterReplacing) {
  // The selection becomes "abab" first, and then the search finds the "ab" at 0. Going on from the
  // caret at 7, it would find nothing.
  const ReplaceStep step = ReplaceNext(u"ab ab", 3, 2, u"ab", u"abab", true, BinaryCompare);
  EXPECT_EQ(step.text, u"ab abab"_qs);
  EXPECT_EQ(step.selection, (Selection{0, 2}));
}

// The empty selection equals the empty search text, yet it must not count as an occurrence, or X
// would be inserted at the caret.
TEST(ReplaceNext, EmptySearchTextChangesNothing) {
  const ReplaceStep step = ReplaceNext(u"abc", 1, 0, u"", u"X", false, TextCompare);
  EXPECT_FALSE(step.replaced);
  EXPECT_FALSE(step.found);
  EXPECT_EQ(step.text, u"abc"_qs);
  EXPECT_EQ(step.selection, (Selection{1, 0}));
}

TEST(ReplaceNext, SelectionOutsideTheTextIsClampedToIt) {
  const ReplaceStep step = ReplaceNext(u"ab", 5, 9, u"a", u"b", false, TextCompare);
  EXPECT_FALSE(step.found);
  EXPECT_EQ(step.text, u"ab"_qs);
  // Start 5 is cut to the text length 2, which leaves no room for a length. The search begins
  // there, so the "a" at 0 is not found.
  EXPECT_EQ(step.selection, (Selection{2, 0}));
}

struct AllCase {
  const char16_t *text;
  Selection selection;
  const char16_t *search;
  const char16_t *replacement;
  // Sends the first search to the top of the text. A selection that is an occurrence is replaced
  // before that.
  bool fromTop;
  CompareMode mode;
  const char16_t *expectedText;
  // Counted in the new text: the caret behind the replacement made last, or the selection passed
  // in when there was none.
  Selection expectedSelection;
  qsizetype expectedReplacements;
};

class ReplaceAllCases : public testing::TestWithParam<AllCase> {};

TEST_P(ReplaceAllCases, GivesTheResultOfTheRepeatedButton) {
  const AllCase &c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  const ReplaceAllResult result =
      ReplaceAll(text, c.selection.start, c.selection.length, QString::fromUtf16(c.search),
                 QString::fromUtf16(c.replacement), c.fromTop, c.mode);
  // The result records the edits and not the new text, so it has to be applied to the same text
  // that was searched.
  EXPECT_EQ(result.appliedTo(text), QString::fromUtf16(c.expectedText));
  EXPECT_EQ(result.selection, c.expectedSelection);
  EXPECT_EQ(result.replacements, c.expectedReplacements);
  EXPECT_EQ(result.changed(), c.expectedReplacements > 0);
}

// Two cases worth tracing: "b a" with its a selected becomes "b ab", and the search from the top
// meets the a just inserted, which gives "b abb", caret 4 and 2 replacements. In "ﾞﾞ" the first
// mark becomes ｶ and takes the second as its own, so that one no longer matches alone and the
// count stays 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllCases,
    testing::Values(
        AllCase{u"aaa", {0, 0}, u"a", u"aa", false, TextCompare, u"aaaaaa", {6, 0}, 3},
        AllCase{u"aaa", {0, 0}, u"aa", u"b", false, TextCompare, u"ba", {1, 0}, 1},
        AllCase{u"aaa", {0, 0}, u"a", u"aa", true, BinaryCompare, u"aaaaaa", {6, 0}, 3},
        // Occurrences in front of the selection stay unless searching from the top.
        AllCase{u"ab ab ab", {3, 0}, u"ab", u"X", false, BinaryCompare, u"ab X X", {6, 0}, 2},
        AllCase{u"ab ab ab", {3, 0}, u"ab", u"X", true, BinaryCompare, u"X X X", {5, 0}, 3},
        // Each occurrence is replaced by the replacement exactly as typed.
        AllCase{u"abc ABC ａｂｃ", {0, 0}, u"abc", u"Xy", false, TextCompare, u"Xy Xy Xy", {8, 0}, 3},
        AllCase{u"abc ABC ａｂｃ", {0, 0}, u"abc", u"Xy", false, BinaryCompare, u"Xy ABC ａｂｃ", {2, 0}, 1},
        AllCase{u"no match", {1, 2}, u"zz", u"y", true, TextCompare, u"no match", {1, 2}, 0},
        AllCase{u"a-a-a", {0, 0}, u"A", u"", false, TextCompare, u"--", {2, 0}, 3},
        AllCase{u"abc", {0, 0}, u"", u"X", true, TextCompare, u"abc", {0, 0}, 0},
        // From the top after replacing the selection: the replacement is
        // searched too, and so are the occurrences in front of it.
        AllCase{u"b a", {2, 1}, u"a", u"ab", true, BinaryCompare, u"b abb", {4, 0}, 2},
        AllCase{u"xa a", {3, 1}, u"a", u"y", true, BinaryCompare, u"xy y", {2, 0}, 2},
        AllCase{u"カナかな", {2, 2}, u"かな", u"仮名", false, TextCompare, u"カナ仮名", {4, 0}, 1},
        // A half-width kana and its mark are replaced together, or not at all.
        AllCase{u"ｶﾞｽとカ", {0, 0}, u"カ", u"キ", false, TextCompare, u"ｶﾞｽとキ", {5, 0}, 1},
        AllCase{u"ｶﾞｽとガス", {0, 0}, u"ガス", u"瓦斯", false, TextCompare, u"瓦斯と瓦斯", {5, 0}, 2},
        AllCase{u"ﾊﾟﾝとパン", {0, 0}, u"ﾊﾟﾝ", u"麺麭", false, TextCompare, u"麺麭と麺麭", {5, 0}, 2},
        AllCase{u"ｶﾞ", {0, 1}, u"カ", u"キ", false, TextCompare, u"ｶﾞ", {0, 1}, 0},
        // A replacement that ends in a half-width kana takes the mark behind it.
        AllCase{u"xﾞ", {0, 0}, u"x", u"ｶ", false, TextCompare, u"ｶﾞ", {1, 0}, 1},
        AllCase{u"xﾞxﾞ", {0, 0}, u"xﾞ", u"ｶ", false, TextCompare, u"ｶｶ", {2, 0}, 2},
        AllCase{u"ﾞﾞ", {0, 0}, u"゛", u"ｶ", false, TextCompare, u"ｶﾞ", {1, 0}, 1},
        AllCase{u"aﾞﾞ", {0, 1}, u"a", u"ｶ", false, TextCompare, u"ｶﾞﾞ", {1, 0}, 1}));

// A few occurrences in a large text make runs of their own, nothing between.
TEST(ReplaceAll, EachOccurrenceIsARunOfItsOwn) {
  QString text(10000, u'x');
  text[100] = u'Q';
  text[9000] = u'q';
  const ReplaceAllResult result = ReplaceAll(text, 0, 0, u"q", u"--", true, TextCompare);
  // ASSERT, because the lines below index the runs.
  ASSERT_EQ(result.runs.size(), 2u);
  EXPECT_EQ(result.runs[0].pos, 100);
  // Run positions refer to the old text: 9000 holds although the first replacement made the text
  // one unit longer.
  EXPECT_EQ(result.runs[1].pos, 9000);
  EXPECT_EQ(result.runs[1].removed, 1);
  EXPECT_EQ(result.inserted, u"----"_qs);
  // The selection refers to the new text: 9000, plus 1 for the growth before it, plus 2 for the
  // replacement itself.
  EXPECT_EQ(result.selection, (Selection{9003, 0}));
}

// Many near-misses in front of every occurrence: the searches of one run hand
// over to the linear scan and must still find the same occurrences.
TEST(ReplaceAll, AgreesWithTheRepeatedButtonOnRepetitiveTexts) {
  // Each block is longer than the search text, so 200 starts match 200 units and fail at the last
  // before the one at offset 200 matches. That makes one occurrence per block, 100 in all.
  const QString block = QString(400, u'a') + u"B"_qs;
  const QString text = block.repeated(100);
  for (CompareMode mode : {BinaryCompare, TextCompare}) {
    // The letters differ in case from the text, so that only folding can find them.
    const QString search = mode == TextCompare ? QString(200, u'A') + u"b"_qs
                                               : QString(200, u'a') + u"B"_qs;
    const PassByPass expected({text, {0, 0}}, search, u"-", true, mode);
    const ReplaceAllResult result = ReplaceAll(text, 0, 0, search, u"-", true, mode);
    EXPECT_EQ(result.appliedTo(text), expected.document.text) << mode;
    EXPECT_EQ(result.replacements, 100);
  }
}

QString randomText(std::mt19937 &random, int maxLength, std::u16string_view alphabet) {
  QString s;
  // The length runs from 0 to maxLength inclusive, so empty texts, search texts and replacements
  // come up too.
  const int length = int(random() % unsigned(maxLength + 1));
  for (int i = 0; i < length; ++i) s += QChar(alphabet[random() % alphabet.size()]);
  return s;
}

// The second alphabet is mostly half-width kana and marks, so that pairs form
// and break up as the replacements go.
class ReplaceAllRandom : public testing::TestWithParam<std::u16string_view> {};

TEST_P(ReplaceAllRandom, AgreesWithTheRepeatedButton) {
  const std::u16string_view alphabet = GetParam();
  // The fixed seed makes a failing round come back in the next run. The values are taken by
  // remainder, as the standard fixes the engine's numbers but not those of its distributions.
  std::mt19937 random(2024);
  for (int round = 0; round < 50000; ++round) {
    const QString text = randomText(random, 14, alphabet);
    const QString search = randomText(random, 3, alphabet);
    const QString replacement = randomText(random, 4, alphabet);
    const bool fromTop = random() % 2;
    const CompareMode mode = random() % 2 ? TextCompare : BinaryCompare;
    // May equal the text size, which puts the caret at the very end.
    const qsizetype start = qsizetype(random() % unsigned(text.size() + 1));
    // Selections that are occurrences often, so the first step replaces.
    const qsizetype length = random() % 2 ? std::min(search.size(), text.size() - start)
                                          : qsizetype(random() % unsigned(text.size() - start + 1));
    const PassByPass expected({text, {start, length}}, search, replacement, fromTop, mode);
    const ReplaceAllResult result =
        ReplaceAll(text, start, length, search, replacement, fromTop, mode);
    // A lambda, so that the description is put together only when an assertion fails.
    const auto describe = [&] {
      return text.toStdString() + " / " + search.toStdString() + " -> " +
             replacement.toStdString() + " sel " + std::to_string(start) + "," +
             std::to_string(length) + (fromTop ? " top" : "") + (mode ? " text" : " binary");
    };
    ASSERT_EQ(result.appliedTo(text), expected.document.text) << describe();
    ASSERT_EQ(result.selection, expected.document.selection) << describe();
    ASSERT_EQ(result.replacements, expected.replacements) << describe();
    // The runs lie in the old text in ascending order and may touch but not overlap; end is the
    // position behind the last removed unit.
    for (qsizetype k = 0, end = 0; k < qsizetype(result.runs.size()); ++k) {
      ASSERT_GE(result.runs[k].pos, end) << describe();  // ascending and apart
      end = result.runs[k].pos + result.runs[k].removed;
      ASSERT_LE(end, text.size()) << describe();
    }
  }
}

// The first alphabet brings in case, width and line breaks. The second has only eight units, so
// that matches and kana with marks come up more often.
INSTANTIATE_TEST_SUITE_P(Alphabets, ReplaceAllRandom,
                         testing::Values(u"aAａあアｱ\r\nｶﾞﾟガがﾊぱ゛x", u"ｶﾞﾟガかﾊ゛x"));

}  // namespace
}  // namespace koromi::search
