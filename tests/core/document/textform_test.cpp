// Files in UTF-8, UTF-16, binary and with LF line ends: what reading makes of
// them, and that writing the text back unedited gives the file back.

#include "core/document/eucjp.h"
#include "core/document/textfile.h"

#include "corpus.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace koromi::document {
namespace {

using test::lineEndsAsWrittenBack;

QByteArray writtenBack(const DocumentText &document) {
  return encodeDocumentText(document.text, document.format, document.altForms).bytes;
}

QByteArray utf16(QStringView text, bool bigEndian) {
  return QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2) + encodeUtf16(text, bigEndian);
}

struct FormCase {
  const char *name;
  QByteArray file;
  TextForm form;
  LineBreak lineBreak;
  QString text;        // what reading gives
  QByteArray written;  // what writing that text back gives
};

void PrintTo(const FormCase &c, std::ostream *out) { *out << c.name; }

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, ReadsAndWritesBack) {
  const FormCase &c = GetParam();
  const DocumentText document = decodeDocumentBytes(c.file);
  EXPECT_EQ(document.format.form, c.form);
  EXPECT_EQ(detectTextForm(c.file), c.form);  // the rule alone says the same
  EXPECT_EQ(document.format.lineBreak, c.lineBreak);
  EXPECT_EQ(document.text, c.text);
  const QByteArray written = writtenBack(document);
  EXPECT_EQ(written.toHex(' '), c.written.toHex(' '));
  // A second open-and-save changes nothing more, and keeps the form.
  const DocumentText again = decodeDocumentBytes(written);
  EXPECT_EQ(again.format, document.format);
  EXPECT_EQ(writtenBack(again), written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormTest,
    ::testing::Values(
        FormCase{"utf8", "日本語\r\nテキスト\r\n", TextForm::Utf8, LineBreak::CrLf,
                 u"日本語\r\nテキスト\r\n"_qs, "日本語\r\nテキスト\r\n"},
        // characters past U+FFFF (U+20000 ends in U+DC00) are no invalid bytes
        FormCase{"utf8_supplementary", QByteArray("絵😀𠀀𐃀").repeated(40) + "\n", TextForm::Utf8, LineBreak::Lf,
                 QString(u"絵😀𠀀𐃀"_qs).repeated(40) + u"\n"_qs, QByteArray("絵😀𠀀𐃀").repeated(40) + "\n"},
        FormCase{"utf8_lf", "日本語\nテキスト\n", TextForm::Utf8, LineBreak::Lf,
                 u"日本語\nテキスト\n"_qs, "日本語\nテキスト\n"},
        FormCase{"utf8_lf_last_line_unended", "日本語\nテキスト", TextForm::Utf8, LineBreak::Lf,
                 u"日本語\nテキスト\n"_qs, "日本語\nテキスト\n"},
        FormCase{"utf8_mixed_scripts", "Ünïcødé ελληνικά русский 中文 한국어 😀\r\n",
                 TextForm::Utf8, LineBreak::CrLf, u"Ünïcødé ελληνικά русский 中文 한국어 😀\r\n"_qs,
                 "Ünïcødé ελληνικά русский 中文 한국어 😀\r\n"},
        FormCase{"utf8_lone_cr", "あ\rい", TextForm::Utf8, LineBreak::CrLf, u"あ\r\nい\r\n"_qs,
                 "あ\r\nい\r\n"},
        FormCase{"utf8_bom", "\xEF\xBB\xBF" "あ\r\n", TextForm::Utf8Bom, LineBreak::CrLf,
                 u"あ\r\n"_qs, "\xEF\xBB\xBF" "あ\r\n"},
        FormCase{"utf8_bom_only", "\xEF\xBB\xBF", TextForm::Utf8Bom, LineBreak::CrLf, u""_qs,
                 "\xEF\xBB\xBF"},
        FormCase{"utf8_bom_ascii_lf", "\xEF\xBB\xBF" "a\nb\n", TextForm::Utf8Bom, LineBreak::Lf,
                 u"a\nb\n"_qs, "\xEF\xBB\xBF" "a\nb\n"},
        // Invalid bytes after a mark are kept, one escaped unit each.
        FormCase{"utf8_bom_invalid_bytes", "\xEF\xBB\xBF" "a\xE3\x81" "b\xFF\xC0\x80\r\n",
                 TextForm::Utf8Bom, LineBreak::CrLf,
                 u"a\xDCE3\xDC81" "b\xDCFF\xDCC0\xDC80\r\n"_qs,
                 "\xEF\xBB\xBF" "a\xE3\x81" "b\xFF\xC0\x80\r\n"},
        FormCase{"utf8_bom_encoded_surrogate", "\xEF\xBB\xBF\xED\xB2\x80", TextForm::Utf8Bom,
                 LineBreak::CrLf, u"\xDCED\xDCB2\xDC80\r\n"_qs,
                 "\xEF\xBB\xBF\xED\xB2\x80\r\n"},
        // "あい" in UTF-8 is E3 81 82 E3 81 84, which CP932 reads as three
        // characters: such a file stays CP932.
        FormCase{"utf8_that_cp932_also_reads", "\xE3\x81\x82\xE3\x81\x84\r\n", TextForm::Utf8,
                 LineBreak::CrLf, u"あい\r\n"_qs,
                 "\xE3\x81\x82\xE3\x81\x84\r\n"},
        FormCase{"cp932", "\x93\xfa\x96\x7b\r\n", TextForm::Cp932, LineBreak::CrLf,
                 u"日本\r\n"_qs, "\x93\xfa\x96\x7b\r\n"},
        FormCase{"cp932_lf", "\x93\xfa\n\x96\x7b\n", TextForm::Cp932, LineBreak::Lf,
                 u"日\n本\n"_qs, "\x93\xfa\n\x96\x7b\n"},
        FormCase{"ascii_stays_cp932", "abc\r\n", TextForm::Cp932, LineBreak::CrLf, u"abc\r\n"_qs,
                 "abc\r\n"},
        FormCase{"utf16le_crlf", utf16(u"あ\r\nい\r\n", false), TextForm::Utf16Le,
                 LineBreak::CrLf, u"あ\r\nい\r\n"_qs, utf16(u"あ\r\nい\r\n", false)},
        FormCase{"utf16be_crlf", utf16(u"あ\r\nい\r\n", true), TextForm::Utf16Be, LineBreak::CrLf,
                 u"あ\r\nい\r\n"_qs, utf16(u"あ\r\nい\r\n", true)},
        // The line rule works on characters: 0D 00 0A 00 is one CR LF.
        FormCase{"utf16le_lone_cr", utf16(u"a\rb\r", false), TextForm::Utf16Le, LineBreak::CrLf,
                 u"a\r\nb\r\n"_qs, utf16(u"a\r\nb\r\n", false)},
        FormCase{"utf16le_unended", utf16(u"a\r\nb", false), TextForm::Utf16Le, LineBreak::CrLf,
                 u"a\r\nb\r\n"_qs, utf16(u"a\r\nb\r\n", false)},
        FormCase{"utf16le_lf", utf16(u"a\nb", false), TextForm::Utf16Le, LineBreak::Lf,
                 u"a\nb\n"_qs, utf16(u"a\nb\n", false)},
        FormCase{"utf16be_astral", utf16(u"😀\r\n", true), TextForm::Utf16Be, LineBreak::CrLf,
                 u"😀\r\n"_qs, utf16(u"😀\r\n", true)},
        // An odd size is no UTF-16 file; its NUL makes it binary.
        FormCase{"odd_utf16_is_binary", QByteArray("\xFF\xFE" "a\0b", 5), TextForm::Binary,
                 LineBreak::CrLf, u"\xDCFF\xDCFE" "a\0b\r\n"_qs,
                 QByteArray("\xFF\xFE" "a\0b\r\n", 7)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BinaryFileTest, KeepsItsBytesForAnUneditedSave) {
  const QByteArray file("\x7F" "ELF\x02\x01\0\0\r\x90\r", 11);
  const DocumentText document = decodeDocumentBytes(file);
  EXPECT_EQ(document.format.form, TextForm::Binary);
  EXPECT_EQ(document.originalBytes, file);
  // Its text still follows the line rule; only the kept bytes go back as read.
  EXPECT_TRUE(document.text.endsWith(u"\r\n"));
}

TEST(TypedTextTest, UtfFormsHoldEveryCharacter) {
  const QString typed = u"漢字・한글・Ελληνικά・😀・ｶﾞ・￥・〜\r\n"_qs;
  for (const TextForm form : {TextForm::Utf8, TextForm::Utf8Bom, TextForm::Utf16Le, TextForm::Utf16Be}) {
    const cp932::EncodeResult written = encodeDocumentText(typed, {form, LineBreak::CrLf});
    EXPECT_EQ(written.unmappableCount, 0);
    EXPECT_EQ(written.joiningCount, 0);
    const DocumentText back = decodeDocumentBytes(written.bytes);
    EXPECT_EQ(back.text, typed);
    EXPECT_EQ(back.format.form, form);
  }
}

TEST(TypedTextTest, ALoneSurrogateCannotBeWrittenInUtf8) {
  const cp932::EncodeResult written = encodeDocumentText(u"a\xD800" "b"_qs, {TextForm::Utf8});
  EXPECT_EQ(written.unmappableCount, 1);
  EXPECT_EQ(written.firstUnmappablePos, 1);
  EXPECT_EQ(written.bytes, "a?b\r\n");
}

TEST(TypedTextTest, LfDocumentGetsLfAfterAnUnendedLastLine) {
  EXPECT_EQ(encodeDocumentText(u"a\nb"_qs, {TextForm::Utf8, LineBreak::Lf}).bytes, "a\nb\n");
  EXPECT_EQ(encodeDocumentText(u"a\nb\n"_qs, {TextForm::Cp932, LineBreak::Lf}).bytes, "a\nb\n");
}

// A kept invalid byte that an edit moved in front of a byte it pairs with.
struct JoinCase {
  const char *name;
  QByteArray file;
  FileFormat format;
  int joining;  // kept bytes that would read back as something else
  uchar first;  // the first of them
};

void PrintTo(const JoinCase &c, std::ostream *out) { *out << c.name; }

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, JoiningBytesAreCountedAndWrittenAsTheyAre) {
  const JoinCase &c = GetParam();
  DocumentText document = decodeDocumentBytes(c.file);
  ASSERT_EQ(document.format, c.format);
  // Join the first two lines.
  document.text.remove(document.text.indexOf(lineBreakText(c.format.lineBreak)),
                       lineBreakText(c.format.lineBreak).size());
  const cp932::EncodeResult written = encodeDocumentText(document.text, document.format);
  EXPECT_EQ(written.joiningCount, c.joining);
  if (c.joining > 0) {
    EXPECT_EQ(written.firstJoiningPos, document.text.indexOf(QChar(0xDC00 | c.first)));
  }
  // Nothing else is lost or changed: every byte but the line end is written.
  QByteArray expected = c.file;
  expected.remove(expected.indexOf(c.format.lineBreak == LineBreak::Lf ? "\n" : "\r\n"),
                  c.format.lineBreak == LineBreak::Lf ? 1 : 2);
  EXPECT_EQ(written.bytes.toHex(' '), expected.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinTest,
    ::testing::Values(
        // 81 41 is "、".
        JoinCase{"cp932_trail_byte", "\x81\r\nA\r\n", {TextForm::Cp932, LineBreak::CrLf}, 1, 0x81},
        JoinCase{"cp932_no_trail_byte", "\x81\r\n\r\n", {TextForm::Cp932, LineBreak::CrLf}, 0, 0},
        JoinCase{"cp932_lf", "\x81\nA\n", {TextForm::Cp932, LineBreak::Lf}, 1, 0x81},
        // E3 81 82 is "あ".
        JoinCase{"utf8_sequence", "\xEF\xBB\xBF\xE3\x81\r\n\x82\r\n",
                 {TextForm::Utf8Bom, LineBreak::CrLf}, 1, 0xE3},
        JoinCase{"utf8_no_sequence", "\xEF\xBB\xBF\xE3\x81\r\nA\r\n",
                 {TextForm::Utf8Bom, LineBreak::CrLf}, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DetectTest, AFarCharacterIsNoInvalidByte) {
  EXPECT_EQ(firstInvalidUnit(u"𠀀𐃀"_qs), -1);  // U+20000 and U+100C0 end in U+DC00 and U+DCC0
  EXPECT_EQ(firstInvalidUnit(u"𠀀"_qs + QChar(char16_t(0xDC80))), 2);
}

TEST(DetectTest, EveryCorpusFileKeepsItsForm) {
  struct Entry {
    const char *name;
    TextForm form;
  };
  for (const Entry entry : {Entry{"debian-reference.ja.cp932-crlf.txt", TextForm::Cp932},
                            Entry{"maint-guide.ja.cp932-lf.txt", TextForm::Cp932}}) {
    KOROMI_CORPUS_BYTES(file, entry.name);
    EXPECT_EQ(detectTextForm(file), entry.form) << entry.name;
  }
}

TEST(DetectTest, TheCorpusInUtf8ReadsAsUtf8AndWritesBack) {
  KOROMI_CORPUS_BYTES(cp932File, "debian-reference.ja.cp932-crlf.txt");
  const DocumentText cp932Text = decodeDocumentBytes(cp932File);
  const QByteArray utf8File = cp932Text.text.toUtf8();
  const DocumentText document = decodeDocumentBytes(utf8File);
  EXPECT_EQ(document.format.form, TextForm::Utf8);
  EXPECT_TRUE(document.text == cp932Text.text);
  EXPECT_TRUE(writtenBack(document) == lineEndsAsWrittenBack(utf8File));
}

// Fed in chunks of any size, the detector tells what the whole file tells:
// random files of bytes that make marks, NULs, UTF-8 and CP932 sequences
// and their halves.
TEST(DetectTest, ChunkedDetectionAgreesWithTheWholeFile) {
  const std::vector<QByteArray> pieces = {"a", "\r\n", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", QByteArray(1, '\0'),
                                          "\xE3\x81\x82", "\xE3", "\x81", "\x82\xA0", "\x88\x9F", "\xF0\x9F\x98\x80",
                                          "\xC3\xA9", "\xB6\xDE", "\x80", "\xFD", "\x81\x40"};
  std::mt19937 random(4242);
  for (int round = 0; round < 20000; ++round) {
    QByteArray file;
    const int length = int(random() % 12);
    for (int i = 0; i < length; ++i) file += pieces[random() % pieces.size()];
    TextFormDetector detector;
    for (qsizetype at = 0; at < file.size();) {
      const qsizetype size = std::min<qsizetype>(1 + random() % 5, file.size() - at);
      detector.feed(QByteArrayView(file).sliced(at, size));
      at += size;
    }
    ASSERT_EQ(detector.finish(), detectTextForm(file)) << file.toHex(' ').toStdString();
  }
}

// Once every reading but UTF-8 is out, the rest of a file is checked a
// chunk at a time: random files that get there early (lines of "あ" are
// invalid in CP932 and EUC-JP) and then hold UTF-8 of every length, its
// edge cases and invalid sequences, controls and NULs, around the counts
// that decide, fed in chunks that cut characters anywhere.
TEST(DetectTest, ChunkedUtf8AgreesWithTheWholeFilePastTheOtherReadings) {
  const std::vector<QByteArray> valid = {"a", "\n", " ", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xC3\xA9",
                                         "\xF0\x9F\x98\x80", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBF",
                                         "\xF4\x8F\xBF\xBF", "\xC2\x80", "\x1B", "\t"};
  const std::vector<QByteArray> odd = {"\x80", "\xFF", "\xE3\x81", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                       "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF5\x80", "\xC3", "\x01",
                                       "\x7F", "\xBF\xBF"};
  std::mt19937 random(1818);
  std::map<TextForm, int> forms;
  for (int round = 0; round < 600; ++round) {
    QByteArray file = QByteArray("\xE3\x81\x82\n").repeated(80);
    const int length = int(random() % 4000);
    const int oddShare = 1 + int(random() % 120);  // one piece in oddShare is odd
    for (int i = 0; i < length; ++i)
      file += random() % oddShare == 0 ? odd[random() % odd.size()] : valid[random() % valid.size()];
    if (round % 4 == 0) file.insert(random() % file.size(), '\0');
    if (round % 4 == 1)  // about as many controls as make a file binary
      for (qsizetype k = file.size() / (6 + random() % 4); k > 0; --k) file.insert(random() % file.size(), '\x01');
    TextFormDetector detector;
    for (qsizetype at = 0; at < file.size();) {
      const qsizetype size = std::min<qsizetype>(random() % 3 == 0 ? 1 + random() % 70 : 1 + random() % 900,
                                                 file.size() - at);
      detector.feed(QByteArrayView(file).sliced(at, size));
      at += size;
    }
    const TextForm whole = detectTextForm(file);
    ASSERT_EQ(detector.finish(), whole) << "round " << round;
    ++forms[whole];
  }
  // the cases reach every verdict the counts can give
  EXPECT_GT(forms[TextForm::Utf8], 100) << forms[TextForm::Cp932] << " " << forms[TextForm::Binary];
  EXPECT_GT(forms[TextForm::Cp932], 100);
  EXPECT_GT(forms[TextForm::Binary], 100);
}

// Once CP932 is the only reading left, the whole file's detection leaves
// its invalid bytes uncounted unless they decide (many controls): random
// files that get there early (lines of "あ" in CP932 are invalid in UTF-8
// and EUC-JP) and then hold CP932 characters, invalid bytes and about as
// many controls as make a file binary, fed in chunks to a detector that
// counts every stretch.
TEST(DetectTest, ChunkedCp932AgreesWithTheWholeFilePastTheOtherReadings) {
  const std::vector<QByteArray> valid = {"a", "\r\n", " ", "\x82\xA0", "\x88\x9F", "\xB6", "\x81\x40", "\t"};
  const std::vector<QByteArray> odd = {"\x80", "\xFD", "\xA0", "\x82\r", "\xFF"};
  std::mt19937 random(3232);
  std::map<TextForm, int> forms;
  for (int round = 0; round < 600; ++round) {
    QByteArray file = QByteArray("\x82\xA0\r\n").repeated(80);
    const int length = int(random() % 4000);
    const int oddShare = 1 + int(random() % 60);  // one piece in oddShare is odd
    for (int i = 0; i < length; ++i)
      file += random() % oddShare == 0 ? odd[random() % odd.size()] : valid[random() % valid.size()];
    if (round % 2 == 0)  // between the shares of controls that decide alone
      for (qsizetype k = file.size() / (9 + random() % 22); k > 0; --k) file.insert(random() % file.size(), '\x01');
    TextFormDetector detector;
    for (qsizetype at = 0; at < file.size();) {
      const qsizetype size = std::min<qsizetype>(1 + random() % 900, file.size() - at);
      detector.feed(QByteArrayView(file).sliced(at, size));
      at += size;
    }
    const TextForm whole = detectTextForm(file);
    ASSERT_EQ(detector.finish(), whole) << "round " << round;
    ++forms[whole];
  }
  EXPECT_GT(forms[TextForm::Cp932], 100) << forms[TextForm::Binary];
  EXPECT_GT(forms[TextForm::Binary], 50);
}

// The detector's quick EUC-JP check says what the reader says: every lead
// with every second byte, alone, before ASCII and after the 8F shift, and
// random runs of valid, unassigned and cut sequences.
TEST(DetectTest, EucJpCheckAgreesWithTheReader) {
  const auto agrees = [](const QByteArray &bytes) {
    return isValidEucJp(bytes) == (eucjp::firstInvalidByte(bytes) < 0);
  };
  for (int lead = 0; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const QByteArray pair{char(lead), char(trail)};
      for (const QByteArray &bytes : {pair, pair + "a", "\x8F" + pair, "\x8F" + pair + "a", "a\x8F" + pair})
        ASSERT_TRUE(agrees(bytes)) << bytes.toHex(' ').toStdString();
    }
  }
  const std::vector<QByteArray> pieces = {"a", "\n", "\xA4\xA2", "\xB4\xC1", "\x8E\xB1", "\x8F\xB0\xA1",
                                          "\xA9\xA1", "\x8E", "\x8F", "\xA1", "\xFE\xFE", "\x8F\xA1\xA1",
                                          "\xAD\xA1", "\x80", "\xFF"};
  std::mt19937 random(3131);
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes;
    for (int i = int(random() % 24); i > 0; --i) bytes += pieces[random() % (round % 2 ? 6 : pieces.size())];
    ASSERT_TRUE(agrees(bytes)) << bytes.toHex(' ').toStdString();
  }
}


// The one pass over blocks agrees with the byte-by-byte check and a table
// of the control bytes, at every place a block can cut a character.
TEST(DetectTest, ControlFreeUtf8AgreesWithTheValidityAndTheControls) {
  const std::vector<QByteArray> pieces{"a",          "\n",          "\r",       "\t",        "\x1B",     QByteArray(1, '\0'),
                                       "\x01",       "\x7F",        "\x1F",     "\xC3\xA9",  "\xE3\x81\x82",
                                       "\xF0\x9F\x98\x80", "\xC0\x80", "\xED\xA0\x80", "\xE3\x81", "\x81", "\xF5\x80\x80\x80"};
  std::mt19937 random(5151);
  int controlFree = 0;
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes;
    const int length = int(random() % 90);
    for (int i = 0; i < length; ++i)
      bytes += random() % 6 ? QByteArray("\xE6\x97\xA5") : pieces[random() % pieces.size()];
    const bool controls = std::any_of(bytes.begin(), bytes.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && (b < 0x08 || b > 0x0D) && b != 0x1B) || b == 0x7F;
    });
    const bool expected = isValidUtf8(bytes) && !controls;
    ASSERT_EQ(isControlFreeUtf8(bytes), expected) << bytes.toHex(' ').toStdString();
    controlFree += expected;
  }
  EXPECT_GT(controlFree, 2000);
  EXPECT_LT(controlFree, 18000);
}

}  // namespace
}  // namespace koromi::document
