// The form a file is read in, against the reading a person would give it:
// short and long texts, Japanese and Western, in every form, with a few
// invalid bytes, and the byte strings that two forms read alike. Every file
// read in its form writes back byte for byte.

#include "core/document/textfile.h"

#include "iconv_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace koromi::document {
namespace {

using test::encodedAs;

// The table writes this text in four charsets, so it may hold only characters that each of them
// has; half-width kana, for one, would not go into ISO-2022-JP.
const QString kLongJapanese = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                              "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n"
                              "ソフトウェアのインストールには、パッケージ管理システムを使います。\n"_qs;
const QString kLongWestern = u"Copyright © 2019 Tomáš Novák <tomas@example.org>\n"
                             "Übernickel, François Müller and Søren Ærø wrote the façade code.\n"_qs;

struct ReadingCase {
  const char *name;
  QString text;
  const char *charset;  // how the file was written (iconv's name)
  TextForm form;        // the form a person reads it in
};

// gtest finds this by argument lookup and prints the case's name in a failure instead of a dump of
// its bytes.
void PrintTo(const ReadingCase &c, std::ostream *out) { *out << c.name; }

class ReadingTest : public ::testing::TestWithParam<ReadingCase> {};

// iconv writes the file, so the bytes do not come from the code under test. The decoder gets them
// with no hint of the charset, and its text, format and remembered forms then go to the encoder,
// which has to give the same bytes again.
TEST_P(ReadingTest, ReadsAsAPersonWouldAndWritesBack) {
  const ReadingCase &c = GetParam();
  const QByteArray file = encodedAs(c.text, c.charset);
  // An empty result counts as a refusal by iconv; without the stop, an empty file would be judged
  // in its place.
  ASSERT_FALSE(file.isEmpty()) << "iconv cannot write " << c.charset;
  const DocumentText document = decodeDocumentBytes(file);
  // Names are compared instead of enum values so that a failure says which form was taken.
  EXPECT_EQ(textFormName(document.format.form), textFormName(c.form));
  // In a wrong form the text and the bytes would differ as well, and those failures would only
  // bury the first one.
  if (document.format.form != c.form) return;
  EXPECT_EQ(document.text, c.text);
  // -1 means that no unit of the text stands for an unreadable byte.
  EXPECT_EQ(firstInvalidUnit(document.text), -1);
  const cp932::EncodeResult written = encodeDocumentText(document.text, document.format, document.altForms);
  EXPECT_EQ(written.unmappableCount, 0);
  EXPECT_EQ(written.bytes.toHex(' '), file.toHex(' '));
}

// Each text ends in a line break, because a save ends an unended last line and the bytes would no
// longer match the file. The names become parts of test names, so they must be unique and made of
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingTest,
    ::testing::Values(
        ReadingCase{"utf8_short_japanese", u"都市ガスの料金\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_man_page_heading", u".SH 名前\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_two_kanji", u"名前\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_two_kana", u"はい\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_one_kana", u"あ\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_long_japanese", kLongJapanese, "UTF-8", TextForm::Utf8},
        // C3 A1 C5 A1 is also ﾃ｡ﾅ｡ in CP932
        ReadingCase{"utf8_czech_name", u"Tomáš\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_german_name", u"Übernickel\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_long_western", kLongWestern, "UTF-8", TextForm::Utf8},
        ReadingCase{"utf8_greek_and_cyrillic", u"Ελληνικά και русский\n"_qs, "UTF-8", TextForm::Utf8},
        ReadingCase{"cp932_short", u"日本語\r\n"_qs, "CP932", TextForm::Cp932},
        ReadingCase{"cp932_kana", u"こんにちは\r\n"_qs, "CP932", TextForm::Cp932},
        ReadingCase{"cp932_long", kLongJapanese, "CP932", TextForm::Cp932},
        // D2 B2 is also the Cyrillic Ҳ in UTF-8
        ReadingCase{"cp932_half_width_kana_valid_as_utf8", u"ﾒｲ\r\n"_qs, "CP932", TextForm::Cp932},
        // B6 C0 B6 C5 is also two kanji in EUC-JP
        ReadingCase{"cp932_half_width_kana_valid_as_euc", u"ｶﾀｶﾅ\r\n"_qs, "CP932", TextForm::Cp932},
        ReadingCase{"cp932_mixed_width", u"半角ｶﾅと全角カナ\r\n"_qs, "CP932", TextForm::Cp932},
        ReadingCase{"euc_short_kana", u"はい\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_short_katakana", u"テスト\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_short_japanese", u"都市ガスの料金\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_long", kLongJapanese, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_half_width_kana_in_text", u"これはﾊﾝｶｸです。\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_jis_x_0212", u"森鷗外の作品です。\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"euc_nec_row_13", u"①から⑩までの番号です。\n"_qs, "EUC-JP-MS", TextForm::EucJp},
        ReadingCase{"iso2022jp_short", u"こんにちは\n"_qs, "ISO-2022-JP", TextForm::Iso2022Jp},
        ReadingCase{"iso2022jp_mixed", u"Subject: 会議の件 (3F)\nよろしく。\n"_qs, "ISO-2022-JP", TextForm::Iso2022Jp},
        ReadingCase{"iso2022jp_long", kLongJapanese, "ISO-2022-JP", TextForm::Iso2022Jp},
        ReadingCase{"utf32_with_its_mark", u"UTF-32 の文書😀\n"_qs, "UTF-32", TextForm::Utf32Le}),
    [](const auto &info) { return std::string(info.param.name); });

// UTF-8 but for a few bytes: the bytes are kept, shown as invalid and
// written back as they were.
TEST(ReadingTest, Utf8WithAFewBadBytesStaysUtf8) {
  // In the first file E9 promises two trail bytes but a line feed follows; the second file ends
  // after two of the three bytes of a character and has no final line break.
  for (const QByteArray &file : {QByteArray("日本語のテキストです。caf\xE9\n"),
                                 QByteArray("日本語のテキストです。\n途中で切れ\xE3\x81")}) {
    const DocumentText document = decodeDocumentBytes(file);
    EXPECT_EQ(document.format.form, TextForm::Utf8) << file.toHex(' ').toStdString();
    const qsizetype bad = firstInvalidUnit(document.text);
    ASSERT_GE(bad, 0);
    EXPECT_TRUE(document.text.startsWith(u"日本語のテキストです。"));
    // Counts the line feeds before the first bad unit: none in the first file, one in the second,
    // so the bad unit is on the line where the bad byte was.
    EXPECT_EQ(document.text.first(bad).count(u'\n'), file.endsWith('\n') ? 0 : 1);
    const cp932::EncodeResult written = encodeDocumentText(document.text, document.format, document.altForms);
    // The save ends the second file's last line, so one LF comes behind the cut-off E3 81, which
    // itself stays as it was.
    EXPECT_EQ(written.bytes, file.endsWith('\n') ? file : file + '\n');
    EXPECT_EQ(written.joiningCount, 0);
  }
}

TEST(ReadingTest, RandomBytesWithoutNulAreBinaryAndKeepTheirBytes) {
  // The standard fixes what mt19937 yields for a seed, so each run tests the same 20 files.
  std::mt19937 random(18);
  for (int round = 0; round < 20; ++round) {
    QByteArray file;
    // A zero byte is dropped and another one drawn, so the file still reaches 4096 bytes and the
    // binary verdict cannot rest on a NUL.
    while (file.size() < 4096)
      if (const char b = char(random())) file += b;
    const DocumentText document = decodeDocumentBytes(file);
    EXPECT_EQ(document.format.form, TextForm::Binary);
    EXPECT_EQ(document.originalBytes, file);
  }
}

TEST(ReadingTest, Utf32WithItsMarkWritesBackUnchanged) {
  // iconv adds no mark when the byte order is named, as in UTF-32LE, so the text brings its own
  // U+FEFF.
  const QByteArray file = encodedAs(u"\uFEFFＵＴＦ-32\r\n😀\r\n"_qs, "UTF-32LE");
  // Twelve units of four bytes: the mark, three wide letters, "-32", CR LF, the emoji and CR LF.
  // The emoji is one unit here but two in a QString.
  ASSERT_EQ(file.size(), 4 * 12);
  const DocumentText document = decodeDocumentBytes(file);
  EXPECT_EQ(document.format.form, TextForm::Utf32Le);
  // The mark is not part of the text, yet the save below has to put it back, so the format must
  // remember it.
  EXPECT_EQ(document.text, u"ＵＴＦ-32\r\n😀\r\n"_qs);
  EXPECT_EQ(encodeDocumentText(document.text, document.format).bytes.toHex(' '), file.toHex(' '));
  // A unit that is no character: the file is no UTF-32 text.
  QByteArray broken = file;
  // Bytes 8 to 11 are the third unit, a wide T stored as 34 FF 00 00. With its first and last byte
  // changed it reads 1100FF11, far above the last code point 10FFFF.
  broken[8] = '\x11';
  broken[11] = '\x11';
  EXPECT_EQ(decodeDocumentBytes(broken).format.form, TextForm::Binary);
}

// The line ends that most of the file has decide; an LF file keeps its CRs.
struct LineEndCase {
  const char *name;
  QByteArray file;
  LineBreak lineBreak;
  QByteArray written;  // an unedited save
};

void PrintTo(const LineEndCase &c, std::ostream *out) { *out << c.name; }

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// An unedited save need not repeat the file: the expected bytes are given on their own, since a
// save may turn lone CRs into CR LF and end the last line.
TEST_P(LineEndTest, MostLineEndsDecide) {
  const LineEndCase &c = GetParam();
  const DocumentText document = decodeDocumentBytes(c.file);
  EXPECT_EQ(document.format.lineBreak, c.lineBreak);
  EXPECT_EQ(encodeDocumentText(document.text, document.format, document.altForms).bytes.toHex(' '),
            c.written.toHex(' '));
}

// In crlf_file_keeps_its_rule two CR LF outvote one LF; that LF stays as a character of the last
// line, which then gets a CR LF of its own. In the Lisp case two lone CRs do not outvote two LFs.
// The UTF-16 bytes need their length of 16 because they hold zeros, at which a plain literal would
// end, and the literal is split behind \xFE so that the "a" is not taken for a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEndTest,
    ::testing::Values(
        LineEndCase{"lf_with_one_crlf", "a\nb\r\nc\n", LineBreak::Lf, "a\nb\r\nc\n"},
        LineEndCase{"lf_file_one_crlf_at_end", "a\nb\nc\r\nd\n", LineBreak::Lf, "a\nb\nc\r\nd\n"},
        LineEndCase{"lisp_with_literal_crs", "(setq a \"\r\")\n(setq b \"x\ry\")\n", LineBreak::Lf,
                    "(setq a \"\r\")\n(setq b \"x\ry\")\n"},
        LineEndCase{"lf_unended_with_cr", "a\r\nb\nc", LineBreak::Lf, "a\r\nb\nc\n"},
        LineEndCase{"crlf_file_keeps_its_rule", "a\r\nb\r\nc\n", LineBreak::CrLf, "a\r\nb\r\nc\n\r\n"},
        LineEndCase{"crlf_lone_cr", "a\rb\r\n", LineBreak::CrLf, "a\r\nb\r\n"},
        LineEndCase{"cr_only", "a\rb\r", LineBreak::CrLf, "a\r\nb\r\n"},
        LineEndCase{"utf16_mostly_lf", QByteArray("\xFF\xFE" "a\0\n\0b\0\r\0\n\0c\0\n\0", 16), LineBreak::Lf,
                    QByteArray("\xFF\xFE" "a\0\n\0b\0\r\0\n\0c\0\n\0", 16)}),
    [](const auto &info) { return std::string(info.param.name); });

// The line break follows the form behind a "・", with CrLf shown as CR+LF, and a UTF-32 name also
// tells its byte order.
TEST(FormNameTest, NamesEveryForm) {
  EXPECT_EQ(formatName({TextForm::EucJp, LineBreak::Lf}), u"EUC-JP・LF"_qs);
  EXPECT_EQ(formatName({TextForm::Iso2022Jp, LineBreak::CrLf}), u"ISO-2022-JP・CR+LF"_qs);
  EXPECT_EQ(formatName({TextForm::Utf32Be, LineBreak::Lf}), u"UTF-32 BE・LF"_qs);
}

}  // namespace
}  // namespace koromi::document
