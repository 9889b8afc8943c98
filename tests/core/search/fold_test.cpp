/*
 * Checks the table behind foldUnit, which maps each UTF-16 unit to the one unit that stands for
 * its case, width and kana variants. Some tests turn the table round and demand the exact set of
 * units behind a fold, so a surplus variant fails like a lacking one. Others sweep the 16-bit
 * range or whole blocks and compare with Qt's case folding, ICU's compatibility forms and the
 * Unicode character names. Units are folded one by one here; joining a kana with its sound mark is
 * no matter of the table.
 */
#include "core/search/fold.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <set>
#include <string>

namespace koromi::search {
namespace {

// Inverts the table by trying all 65536 units.
std::set<char16_t> unitsFoldingTo(char16_t target) {
  std::set<char16_t> units;
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and keep the loop
  // running for ever.
  for (unsigned u = 0; u < 0x10000; ++u)
    if (foldUnit(char16_t(u)) == target) units.insert(char16_t(u));
  return units;
}

TEST(FoldTable, EachClassHoldsExactlyTheCaseWidthAndKanaVariants) {
  EXPECT_EQ(unitsFoldingTo(u'a'), (std::set<char16_t>{u'a', u'A', u'ａ', u'Ａ'}));
  EXPECT_EQ(unitsFoldingTo(u'か'), (std::set<char16_t>{u'か', u'カ', u'ｶ'}));
  EXPECT_EQ(unitsFoldingTo(u'が'), (std::set<char16_t>{u'が', u'ガ'}));
  EXPECT_EQ(unitsFoldingTo(u'ゔ'), (std::set<char16_t>{u'ゔ', u'ヴ'}));
  EXPECT_EQ(unitsFoldingTo(u' '), (std::set<char16_t>{u' ', u'\u3000'}));
  EXPECT_EQ(unitsFoldingTo(u'ゝ'), (std::set<char16_t>{u'ゝ', u'ヽ'}));
  EXPECT_EQ(unitsFoldingTo(u'1'), (std::set<char16_t>{u'1', u'１'}));
  EXPECT_EQ(unitsFoldingTo(u'漢'), (std::set<char16_t>{u'漢'}));
  EXPECT_EQ(unitsFoldingTo(u'\r'), (std::set<char16_t>{u'\r'}));
  EXPECT_EQ(unitsFoldingTo(u'\n'), (std::set<char16_t>{u'\n'}));
}

// The file's code page writes both forms of each with the same bytes.
TEST(FoldTable, LookAlikesOfTheCodePageFoldTogether) {
  // The target is itself a fold, so the test does not depend on which member stands for the class.
  // The ASCII tilde belongs here because ～ is its full-width form.
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'〜')), (std::set<char16_t>{u'〜', u'～', u'~'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'‖')), (std::set<char16_t>{u'‖', u'∥'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'−')), (std::set<char16_t>{u'−', u'－', u'-'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'—')), (std::set<char16_t>{u'—', u'―'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'¢')), (std::set<char16_t>{u'¢', u'￠'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'£')), (std::set<char16_t>{u'£', u'￡'}));
  EXPECT_EQ(unitsFoldingTo(foldUnit(u'¬')), (std::set<char16_t>{u'¬', u'￢'}));
}

// Folding twice must change nothing, or two folded units could not be compared with a plain ==.
// Surrogates keep their value, as half a pair has no case or width of its own.
TEST(FoldTable, FoldedUnitsFoldToThemselvesAndSurrogatesStay) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    const char16_t folded = foldUnit(char16_t(u));
    ASSERT_EQ(foldUnit(folded), folded) << std::hex << u;
    if (QChar::isSurrogate(u)) {
      ASSERT_EQ(folded, u) << std::hex << u;
    }
  }
}

// Qt's own Unicode tables, independent of the ICU data the table comes from.
TEST(FoldTable, AgreesWithSimpleCaseFolding) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (QChar::isSurrogate(u)) continue;
    const char32_t folded = QChar::toCaseFolded(char32_t(u));
    // Such a result does not fit a char16_t, and the cast below would cut it to an unrelated unit.
    if (folded > 0xFFFF) continue;
    // Both sides are folded because Qt may stop at another member of the class: Ａ case-folds to ａ,
    // while the table takes both to a.
    ASSERT_EQ(foldUnit(char16_t(u)), foldUnit(char16_t(folded))) << std::hex << u;
  }
}

QString folded(const QString &text) {
  QString result = text;
  for (QChar &unit : result) unit = QChar(foldUnit(unit.unicode()));
  return result;
}

QString nfkc(const QString &text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString normal = icu::Normalizer2::getNFKCInstance(status)->normalize(
      icu::UnicodeString(text.utf16(), int32_t(text.size())), status);
  // EXPECT rather than ASSERT, which returns without a value and so cannot stand in a function
  // that returns a string.
  EXPECT_TRUE(U_SUCCESS(status));
  // The length is passed because ICU's buffer need not end in a zero.
  return QString::fromUtf16(normal.getBuffer(), normal.length());
}

bool isWidthVariant(char16_t unit) { return unit == 0x3000 || (unit >= 0xFF00 && unit <= 0xFFEF); }

// A width variant folds to an ordinary character with the same compatibility
// form (both compared folded, as case and kana are folded too).
TEST(FoldTable, WidthVariantsMatchTheirCompatibilityForms) {
  // Both ends are included. The half-width sound marks 0xFF9E and 0xFF9F are left out, since their
  // compatibility forms are the combining marks, which the table keeps apart from the spacing
  // ones.
  const std::pair<char16_t, char16_t> ranges[] = {
      {0xFF01, 0xFF5E}, {0x3000, 0x3000}, {0xFF61, 0xFF9D}, {0xFFE0, 0xFFE6}};
  for (auto [first, last] : ranges) {
    for (char16_t unit = first; unit <= last; ++unit) {
      const char16_t fold = foldUnit(unit);
      EXPECT_FALSE(isWidthVariant(fold)) << std::hex << unsigned(unit);
      // For ｶ, the left side goes by カ to か; the right side starts from the fold か and stays
      // there.
      EXPECT_EQ(folded(nfkc(QString(QChar(unit)))), folded(nfkc(QString(QChar(fold)))))
          << std::hex << unsigned(unit);
    }
  }
  // The half-width sound marks stand alone, like the spacing marks.
  EXPECT_EQ(foldUnit(u'ﾞ'), foldUnit(u'゛'));
  EXPECT_EQ(foldUnit(u'ﾟ'), foldUnit(u'゜'));
}

std::string unitName(char16_t unit) {
  char name[128] = {};
  UErrorCode status = U_ZERO_ERROR;
  u_charName(unit, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  return name;
}

// Gives 0 when no character has the name, which the callers use to skip a unit or to fail.
char16_t unitNamed(const std::string &name) {
  UErrorCode status = U_ZERO_ERROR;
  const UChar32 c = u_charFromName(U_UNICODE_CHAR_NAME, name.c_str(), &status);
  return U_SUCCESS(status) ? char16_t(c) : 0;
}

// Every katakana with a hiragana of the same name folds with it; the
// half-width ones fold with their full-width namesakes.
TEST(FoldTable, KatakanaMatchHiraganaOfTheSameName) {
  int pairs = 0;
  for (char16_t unit = 0x30A1; unit <= 0x30FE; ++unit) {
    std::string name = unitName(unit);
    // The space in the prefix matters: it passes over ー, whose name begins with KATAKANA-HIRAGANA.
    if (name.rfind("KATAKANA ", 0) != 0) continue;
    const char16_t hiragana = unitNamed("HIRAGANA " + name.substr(9));
    if (hiragana == 0) continue;
    EXPECT_EQ(foldUnit(unit), hiragana) << name;
    ++pairs;
  }
  // 86 letters and 2 iteration marks make 88. Without the count, a failing name lookup would skip
  // every unit and the test would still pass.
  EXPECT_EQ(pairs, 0x30F6 - 0x30A1 + 1 + 2);  // ァ-ヶ, ヽ, ヾ
  for (char16_t unit = 0xFF66; unit <= 0xFF9D; ++unit) {
    const std::string name = unitName(unit);
    ASSERT_EQ(name.rfind("HALFWIDTH KATAKANA", 0), 0u) << name;
    const char16_t full = unitNamed(name.substr(10));
    ASSERT_NE(full, 0) << name;
    // Compared by fold and not with a hiragana, because ー is in this range and has no hiragana
    // namesake.
    EXPECT_EQ(foldUnit(unit), foldUnit(full)) << name;
  }
}

// Pairs that look or sound alike and yet must differ, so that a wider folding rule cannot slip in
// unnoticed.
TEST(FoldTable, KeepsDifferentLettersApart) {
  const std::pair<char16_t, char16_t> distinct[] = {
      {u'a', u'b'}, {u'か', u'が'}, {u'は', u'ぱ'}, {u'ぁ', u'あ'}, {u'ｶ', u'ｷ'},
      {u'゛', u'\u3099'}, {u'ー', u'-'}, {u'日', u'曰'}, {u'\r', u'\n'}};
  for (auto [x, y] : distinct)
    EXPECT_NE(foldUnit(x), foldUnit(y)) << std::hex << unsigned(x) << " " << unsigned(y);
}

}  // namespace
}  // namespace koromi::search
