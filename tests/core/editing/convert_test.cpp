#include "core/editing/convert.h"

#include <gtest/gtest.h>

#include <QString>

namespace koromi::editing {
namespace {

struct ConvertCase {
  Conversion conversion;
  const char16_t *text;
  const char16_t *expected;
};

void PrintTo(const ConvertCase &c, std::ostream *os) {
  *os << int(c.conversion) << ": " << QString::fromUtf16(c.text).toStdString();
}

class ConvertCases : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCases, ConvertsWhatItConcernsOnly) {
  const ConvertCase &c = GetParam();
  EXPECT_EQ(convertText(QString::fromUtf16(c.text), c.conversion).toStdU16String(),
            std::u16string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCases,
    testing::Values(
        ConvertCase{Conversion::Upper, u"abc かなカナ漢字 ａｂｃ", u"ABC かなカナ漢字 ＡＢＣ"},
        ConvertCase{Conversion::Lower, u"ABC かな ＡＢＣ Ä", u"abc かな ａｂｃ ä"},
        ConvertCase{Conversion::Upper, u"straße", u"STRASSE"},  // a text may grow
        // ς has no code in the file's code page: a final Σ keeps its form.
        ConvertCase{Conversion::Lower, u"ΟΔΟΣ ΣΟΣ.", u"οδοΣ σοΣ."},
        ConvertCase{Conversion::Lower, u"\u212B\u00C5", u"\u212B\u00E5"},  // the Angstrom sign keeps its form
        ConvertCase{Conversion::Hiragana, u"ひらがなとカタカナ", u"ひらがなとかたかな"},
        ConvertCase{Conversion::Katakana, u"ひらがなとカタカナ", u"ヒラガナトカタカナ"},
        // ゔ, ゕ and ゖ have no code in the file's code page: 1ヶ月 stays.
        ConvertCase{Conversion::Hiragana, u"ヴァイオリンヽヾヵヶー 1ヶ月", u"ヴぁいおりんゝゞヵヶー 1ヶ月"},
        ConvertCase{Conversion::Katakana, u"ゔぁゝゞゕゖ", u"ヴァヽヾヵヶ"},
        ConvertCase{Conversion::Hiragana, u"ｶﾀｶﾅ ヷ", u"ｶﾀｶﾅ ヷ"},  // no hiragana for these
        ConvertCase{Conversion::Narrow, u"ガッコウ パン ヴ ヷ", u"ｶﾞｯｺｳ ﾊﾟﾝ ｳﾞ ﾜﾞ"},
        ConvertCase{Conversion::Narrow, u"「テスト」、。・ー゛゜", u"｢ﾃｽﾄ｣､｡･ｰﾞﾟ"},
        ConvertCase{Conversion::Narrow, u"ＡＢＣ１２３！＼～\u3000", u"ABC123!\\~ "},
        ConvertCase{Conversion::Narrow, u"ひらがな漢字ヰヱヸ", u"ひらがな漢字ヰヱヸ"},
        ConvertCase{Conversion::Narrow, u"￥￠", u"￥￠"},  // no single-byte form in CP932
        ConvertCase{Conversion::Wide, u"ｶﾞｯｺｳ ﾊﾟﾝ ｳﾞ", u"ガッコウ\u3000パン\u3000ヴ"},
        ConvertCase{Conversion::Wide, u"ﾟ ﾞ ｱﾞ ﾜﾞ", u"゜\u3000゛\u3000ア゛\u3000ワ゛"},
        ConvertCase{Conversion::Wide, u"abc XYZ 09!~\\", u"ａｂｃ\u3000ＸＹＺ\u3000０９！～＼"},
        ConvertCase{Conversion::Wide, u"¥¢ ｶ", u"￥￠\u3000カ"},
        // A kana and a sound mark behind it, in any width and form, compose,
        // where the code page holds the composed kana.
        ConvertCase{Conversion::Wide, u"は゛ ｶ゛ か\u3099 ハ゜ ﾎ\u309A カﾞ ゝ゛", u"ば\u3000ガ\u3000が\u3000パ\u3000ポ\u3000ガ\u3000ゞ"},
        ConvertCase{Conversion::Wide, u"う゛ ワ゛ ｱ゛ ゛゛ ば゛", u"う゛\u3000ワ゛\u3000ア゛\u3000゛゛\u3000ば゛"},
        ConvertCase{Conversion::Wide, u"漢字かなカ\u3099", u"漢字かなガ"}));

// Line ends, other controls and lone surrogates (bytes that did not decode)
// come through every conversion untouched.
TEST(ConvertText, LeavesControlsAndLoneSurrogatesAlone) {
  const QString untouched = QString::fromUtf16(u"\r\n\t\x0001\xDC80\xDCFF\xD800");
  for (Conversion c : {Conversion::Lower, Conversion::Upper, Conversion::Hiragana,
                       Conversion::Katakana, Conversion::Narrow}) {
    EXPECT_EQ(convertText(untouched, c), untouched) << int(c);
  }
  EXPECT_EQ(toWide(untouched), untouched);
  const QString mixed = QString::fromUtf16(u"a\xDC81ｶ\r\nﾞ\xDC82");
  EXPECT_EQ(toWide(mixed).toStdU16String(), std::u16string(u"ａ\xDC81カ\r\n゛\xDC82"));
  EXPECT_EQ(toUpperText(mixed).toStdU16String(), std::u16string(u"A\xDC81ｶ\r\nﾞ\xDC82"));
}

TEST(ConvertText, HalfThenFullWidthGivesFullWidthLatinBack) {
  const QString full = u"ＡＢＣｘｙｚ０１２９！＃＄％（）［］｛｝＠"_qs;
  EXPECT_EQ(toWide(toNarrow(full)), full);
  const QString kana = u"ガギグゲゴパピプペポヴァッー「」"_qs;
  EXPECT_EQ(toWide(toNarrow(kana)), kana);
}

// A long line goes through the case mapping in pieces; no piece may cut a
// surrogate pair in two.
TEST(ConvertText, CaseMapsAVeryLongLineOfAstralLetters) {
  const qsizetype pairs = 9'000'000;
  const QString small = QString::fromUtf16(u"\U00010428");  // DESERET SMALL LETTER LONG I
  const QString text = u"b"_qs + small.repeated(pairs);
  const QString upper = toUpperText(text);
  ASSERT_EQ(upper.size(), text.size());
  EXPECT_EQ(upper, u"B"_qs + QString::fromUtf16(u"\U00010400").repeated(pairs));
}

// The Angstrom sign keeps its form wherever it stands in a long line.
TEST(ConvertText, LowerCaseKeepsEveryAngstromSignOfALongLine) {
  QString line((qsizetype(1) << 24) + 100000, u'A');
  for (qsizetype at = 0; at < line.size(); at += 9973) line[at] = QChar(0x212B);
  QString expected = line;
  for (QChar &unit : expected)
    if (unit == u'A') unit = u'a';
  EXPECT_EQ(toLowerText(line), expected);
}

TEST(ConvertText, EmptyTextStaysEmpty) {
  for (Conversion c : {Conversion::Lower, Conversion::Upper, Conversion::Hiragana,
                       Conversion::Katakana, Conversion::Narrow, Conversion::Wide})
    EXPECT_TRUE(convertText(QString(), c).isEmpty());
}

}  // namespace
}  // namespace koromi::editing

namespace koromi::editing {
namespace {

// The conversions follow the document's form: where it holds the result the
// character converts; in CP932, EUC-JP and ISO-2022-JP the result stays savable.
struct FormCase {
  const char *name;
  Conversion conversion;
  TextForm form;
  QString text;
  QString expected;
};

void PrintTo(const FormCase &c, std::ostream *out) { *out << c.name; }

class ConvertInForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(ConvertInForm, ConvertsWhereTheFormHoldsTheResult) {
  const FormCase &c = GetParam();
  EXPECT_EQ(convertText(c.text, c.conversion, c.form), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertInForm,
    ::testing::Values(
        FormCase{"utf8_hiragana_vu", Conversion::Hiragana, TextForm::Utf8, u"ヴァイオリンとヶ月"_qs,
                 u"ゔぁいおりんとゖ月"_qs},
        FormCase{"cp932_hiragana_vu", Conversion::Hiragana, TextForm::Cp932, u"ヴァイオリン"_qs, u"ヴぁいおりん"_qs},
        FormCase{"euc_hiragana_vu", Conversion::Hiragana, TextForm::EucJp, u"ヴァイオリン"_qs, u"ヴぁいおりん"_qs},
        FormCase{"iso_hiragana_vu", Conversion::Hiragana, TextForm::Iso2022Jp, u"ヴァ"_qs, u"ヴぁ"_qs},
        FormCase{"utf8_final_sigma", Conversion::Lower, TextForm::Utf8, u"ΟΔΟΣ"_qs, u"οδος"_qs},
        FormCase{"cp932_final_sigma", Conversion::Lower, TextForm::Cp932, u"ΟΔΟΣ"_qs, u"οδοΣ"_qs},
        // JIS X 0212 holds ς
        FormCase{"euc_final_sigma", Conversion::Lower, TextForm::EucJp, u"ΟΔΟΣ"_qs, u"οδος"_qs},
        FormCase{"iso_final_sigma", Conversion::Lower, TextForm::Iso2022Jp, u"ΟΔΟΣ"_qs, u"οδοΣ"_qs},
        FormCase{"utf16_angstrom", Conversion::Lower, TextForm::Utf16Le, u"\u212B"_qs, u"å"_qs},
        FormCase{"cp932_angstrom", Conversion::Lower, TextForm::Cp932, u"\u212B"_qs, u"\u212B"_qs},
        FormCase{"utf8_katakana_small_ke", Conversion::Katakana, TextForm::Utf8, u"ゖ"_qs, u"ヶ"_qs}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::editing
