#include "core/findopen/filescan.h"
#include "core/findopen/linematcher.h"

#include "core/document/cp932.h"
#include "core/document/textfile.h"
#include "core/search/compare.h"

#include "piecesoup.h"

#include <QFile>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace koromi::findopen {
namespace {

// The definition: each line (up to CR, CR LF or the end) decoded on its own
// and searched with FindInText from position 1.
bool referenceMatches(QByteArrayView bytes, const QString &search, search::CompareMode mode) {
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = bytes.indexOf('\r', pos);
    if (end < 0) end = bytes.size();
    if (search::FindInText(cp932::decode(bytes.sliced(pos, end - pos)), search, 1, mode).found()) return true;
    pos = end + 1;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return false;
}

// A search string with an LF finds nothing in a file whose line break is LF:
// there every LF ends a line.
bool lineBreakAllows(QByteArrayView file, const QString &search) {
  return !search.contains(u'\n') || document::decodeDocumentBytes(file).format.lineBreak != document::LineBreak::Lf;
}

bool matcherMatches(QByteArrayView bytes, const QString &search, search::CompareMode mode) {
  LineMatcher matcher(search, mode);
  LineMatcher::Scratch scratch;
  return matcher.matches(bytes, scratch);
}

QString sjis(const char *bytes) { return cp932::decode(QByteArrayView(bytes)); }

TEST(LineMatcher, CodecReadsBytesBelow0x40AsThemselvesEvenAfterALeadByte) {
  // The byte search resynchronises behind such bytes; the codec must agree.
  for (int b = 0; b < 0x40; ++b) {
    const char pair[2] = {'\x88', char(b)};
    const QString text = cp932::decode(QByteArrayView(pair, 2));
    ASSERT_EQ(text.size(), 2) << b;
    EXPECT_EQ(text[1].unicode(), b);
  }
}

struct MatchCase {
  const char *label;
  QByteArray bytes;
  QString search;
  search::CompareMode mode;
  bool expected;
};

class LineMatcherCases : public testing::TestWithParam<MatchCase> {};

TEST_P(LineMatcherCases, AgreesWithTheDefinition) {
  const MatchCase &c = GetParam();
  ASSERT_EQ(referenceMatches(c.bytes, c.search, c.mode), c.expected) << "case table is wrong";
  EXPECT_EQ(matcherMatches(c.bytes, c.search, c.mode), c.expected);
}

const QByteArray kLongKanjiRun = QByteArray("\x88\x9F").repeated(1500);  // 亜 x 1500

INSTANTIATE_TEST_SUITE_P(
    Table, LineMatcherCases,
    testing::Values(
        MatchCase{"plain", "first\r\nsecond line\r\n", "second", search::BinaryCompare, true},
        MatchCase{"acrossLineEnd", "ab\r\ncd", "b\r\nc", search::BinaryCompare, false},
        MatchCase{"acrossLoneCr", "ab\rcd", "bc", search::BinaryCompare, false},
        MatchCase{"loneLfIsText", "ab\ncd", "b\nc", search::BinaryCompare, true},
        MatchCase{"lfOfCrLfIsNotText", "ab\r\ncd", "\ncd", search::BinaryCompare, false},
        MatchCase{"kanji", "\x93\xFA\x96\x7B\x8C\xEA\r\n", sjis("\x96\x7B"), search::BinaryCompare, true},
        // 0x82 0xA0 0x82 0xA0: あ あ; the bytes A0 82 straddle two characters.
        MatchCase{"misaligned", "\x82\xA0\x82\xA0", sjis("\xA0\x82"), search::BinaryCompare, false},
        MatchCase{"misalignedKanji", "\x88\x9F\x88\x9F", sjis("\x9F\x88\x9F"), search::BinaryCompare, false},
        MatchCase{"necDuplicate", "x\x87\x90y", sjis("\x81\xE0") + QStringLiteral("y"), search::BinaryCompare, true},
        MatchCase{"ibmDuplicate", "\xFA\x4A\x88\x9F", sjis("\x87\x54\x88\x9F"), search::BinaryCompare, true},
        MatchCase{"caseExact", "ABC", "abc", search::BinaryCompare, false},
        MatchCase{"caseText", "ABC", "abc", search::TextCompare, true},
        MatchCase{"widthText", "\x82\x60\x82\x61\x82\x62", "abc", search::TextCompare, true},
        MatchCase{"kanaText", "\x83\x4A\x83\x69", sjis("\x82\xA9\x82\xC8"), search::TextCompare, true},
        MatchCase{"halfKanaText", "\xB6\xC5", sjis("\x82\xA9\x82\xC8"), search::TextCompare, true},
        MatchCase{"kanjiWithKanaText", "\x83\x4A\x88\x9F", sjis("\x82\xA9\x88\x9F"), search::TextCompare, true},
        // ｶﾞｽ for ガス, ｳﾞ for ヴ (beside a kanji searched as bytes), never カ in ｶﾞ.
        MatchCase{"voicedHalfKana", "\xB6\xDE\xBD", sjis("\x83\x4B\x83\x58"), search::TextCompare, true},
        MatchCase{"voicedHalfKanaByKanji", "\x88\x9F\xB3\xDE", sjis("\x88\x9F\x83\x94"), search::TextCompare, true},
        MatchCase{"halfKanaOfAPair", "\xB6\xDE", sjis("\x83\x4A"), search::TextCompare, false},
        MatchCase{"space", "a b", " ", search::BinaryCompare, true},
        MatchCase{"noSpace", "ab\r\n", " ", search::TextCompare, false},
        MatchCase{"invalidByteFound", "a\x80z", QString(QChar(0xDC80)) + QStringLiteral("z"), search::BinaryCompare, true},
        MatchCase{"leadBeforeAscii", "\x88" "A", QString(QChar(0xDC88)) + QStringLiteral("A"), search::BinaryCompare, true},
        MatchCase{"unmappable", "abc", QString::fromUtf8("é"), search::BinaryCompare, false},
        MatchCase{"longRunFound", kLongKanjiRun + "\x82\xA0" + kLongKanjiRun,
                  sjis("\x88\x9F\x82\xA0"), search::BinaryCompare, true},
        MatchCase{"longRunMisaligned", "\x89" + kLongKanjiRun, sjis("\x88\x9F"), search::BinaryCompare, false},
        MatchCase{"longRunText", kLongKanjiRun + "\x83\x41" + kLongKanjiRun,
                  sjis("\x88\x9F\x82\xA0\x88\x9F"), search::TextCompare, true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(LineMatcher, SearchStringWithCrAndLfNeverMatches) {
  EXPECT_FALSE(LineMatcher("a\r\nb", search::BinaryCompare).canMatch());
  EXPECT_FALSE(LineMatcher("a\rb\n", search::TextCompare).canMatch());
  EXPECT_FALSE(LineMatcher("", search::TextCompare).canMatch());
  // a CR is a character only where LF is the line break, an LF only elsewhere
  EXPECT_EQ(LineMatcher("a\rb", search::BinaryCompare).lineBreakNeeded(), document::LineBreak::Lf);
  EXPECT_EQ(LineMatcher("a\nb", search::TextCompare).lineBreakNeeded(), document::LineBreak::CrLf);
  EXPECT_EQ(LineMatcher("ab", search::TextCompare).lineBreakNeeded(), std::nullopt);
}

TEST(LineMatcher, KanjiAreSearchedAsBytesInBothModes) {
  EXPECT_TRUE(LineMatcher(sjis("\x8C\x9F\x8D\xF5"), search::BinaryCompare).searchesBytes());
  EXPECT_TRUE(LineMatcher(sjis("\x8C\x9F\x8D\xF5"), search::TextCompare).searchesBytes());
  EXPECT_TRUE(LineMatcher("debian", search::BinaryCompare).searchesBytes());
  EXPECT_FALSE(LineMatcher("debian", search::TextCompare).searchesBytes());
  EXPECT_TRUE(LineMatcher(sjis("\x8C\x9F\x8D\xF5"), search::BinaryCompare).searchesUtf8Bytes());
  EXPECT_TRUE(LineMatcher(sjis("\x8C\x9F\x8D\xF5"), search::TextCompare).searchesUtf8Bytes());
  EXPECT_TRUE(LineMatcher(QString::fromUtf8("한국"), search::BinaryCompare).searchesUtf8Bytes());
  EXPECT_TRUE(LineMatcher("debian", search::BinaryCompare).searchesUtf8Bytes());
  // every form of each letter at once: d D ｄ Ｄ, e E ｅ Ｅ...
  EXPECT_TRUE(LineMatcher("debian", search::TextCompare).searchesUtf8Bytes());
}

// An ASCII string in text mode is looked for in all its characters' forms
// at once; lines in UTF-8 with every form mixed in agree with decoding the
// line and searching it.
TEST(LineMatcher, AsciiInTextModeFindsEveryFormInUtf8) {
  const char16_t alphabet[] = u"kKｋＫ\u212Asſ ｓＳSeEｅ\r\nあ。（）ａ-";
  std::mt19937 random(31);
  for (const QString &search : {u"ks"_qs, u"KE"_qs, u"s-e"_qs, u"a"_qs, u"keks"_qs}) {
    const LineMatcher matcher(search, search::TextCompare);
    ASSERT_TRUE(matcher.searchesUtf8Bytes());
    const search::Searcher searcher(search, search::TextCompare);
    for (int round = 0; round < 3000; ++round) {
      QString text;
      const int length = int(random() % 24);
      for (int i = 0; i < length; ++i) text += QChar(alphabet[random() % (std::size(alphabet) - 1)]);
      bool expected = false;
      for (const QString &line : text.split(QRegularExpression(u"\\r\\n?"_qs)))
        expected = expected || searcher.find(line, 0).found();
      LineMatcher::Scratch scratch;
      ASSERT_EQ(matcher.matchesUtf8(text.toUtf8(), scratch), expected)
          << search.toStdString() << " in " << text.toStdString();
    }
  }
}

// A character that CP932 has no bytes for is still found in a UTF-8 file,
// and never in a CP932 one.
TEST(LineMatcher, CharacterOutsideCp932IsFoundInUtf8Only) {
  const QString search = QString::fromUtf8("한국");
  LineMatcher matcher(search, search::BinaryCompare);
  LineMatcher::Scratch scratch;
  EXPECT_FALSE(matcher.canMatchCp932());
  EXPECT_TRUE(matcher.matchesUtf8(QString::fromUtf8("x 한국어\r\n").toUtf8(), scratch));
  EXPECT_FALSE(matcher.matches("x \x8A\xD8\x8D\x91", scratch));
}

// Random byte soups made of pieces that trip byte searching up: lead bytes
// without a partner, line ends in all forms, duplicates, width and kana forms.
TEST(LineMatcher, AgreesWithTheDefinitionOnRandomText) {
  const std::vector<QByteArray> pieces{
      "a", "A", "b", " ", "\r", "\n", "\r\n", "\x82\xA0", "\x83\x41", "\xB1", "\x82\x60", "\x82\x81",
      "\x81\xE0", "\x87\x90", "\x88\x9F", "\x9F", "\x82", "\x80", "\x40", "\x85\x40", "\xA0", "\x9F\x88",
      "\xB6", "\xB3", "\xDE", "\x83\x4B", "\x83\x94"};
  std::mt19937 random(20240601);
  auto soup = [&](int length) { return test::pieceSoup(pieces, random, length); };
  int matched = 0;
  for (int round = 0; round < 4000; ++round) {
    const QByteArray text = soup(int(random() % 40));
    QString search = cp932::decode(soup(1 + int(random() % 3)));
    search.remove(u'\r');
    if (search.isEmpty()) continue;
    for (search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      const bool expected = referenceMatches(text, search, mode);
      matched += expected;
      ASSERT_EQ(matcherMatches(text, search, mode), expected)
          << "text " << text.toHex().toStdString() << " search "
          << cp932::encode(search).bytes.toHex().toStdString()
          << " mode " << mode;
    }
  }
  EXPECT_GT(matched, 500);  // the soups do hold matches
}

// Files are read in pieces that end at a line end; what lies across the
// boundary of two reads must be found, or not, exactly as in one piece.
class FileScanPieces : public testing::Test {
 protected:
  FileResult scan(const QByteArray &bytes, const QString &search, search::CompareMode mode = search::BinaryCompare) {
    const QString path = dir_.filePath("file.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    LineMatcher matcher(search, mode);
    ScanScratch scratch;
    return scanFile(QFile::encodeName(path), false, matcher, scratch);
  }
  static constexpr qsizetype kPiece = qsizetype(1) << 20;  // one read
  QTemporaryDir dir_;
};

TEST_F(FileScanPieces, MatchAcrossTheFirstReadIsFound) {
  const QByteArray bytes = QByteArray(kPiece - 4, 'x') + "\r\x93\xFA\x96\x7B\x8C\xEA";
  EXPECT_EQ(scan(bytes, sjis("\x93\xFA\x96\x7B")).verdict, FileVerdict::Match);
  EXPECT_EQ(scan(bytes, sjis("\x93\xFA\x96\x7B"), search::TextCompare).verdict, FileVerdict::Match);
}

TEST_F(FileScanPieces, CrLfSplitBetweenReadsIsOneLineEnd) {
  const QByteArray bytes = QByteArray(kPiece - 1, 'x') + "\r\nyz";
  EXPECT_EQ(scan(bytes, "\nyz").verdict, FileVerdict::NoMatch);
  EXPECT_EQ(scan(bytes, "yz").verdict, FileVerdict::Match);
  // CR LF the most: the LF alone is text, however the reads cut the LFs
  EXPECT_EQ(scan("\r\n\r\n\r\n" + QByteArray(kPiece - 7, 'x') + "\n\nyz", "\nyz").verdict, FileVerdict::Match);
}

TEST_F(FileScanPieces, LeadByteAtTheEndOfARead) {
  // The first read ends between the two bytes of 亜, just after a line end.
  const QByteArray bytes = QByteArray(kPiece - 2, 'x') + "\r\x88\x9F";
  EXPECT_EQ(scan(bytes, sjis("\x88\x9F")).verdict, FileVerdict::Match);
  EXPECT_EQ(scan(bytes, QString(QChar(0xDC88))).verdict, FileVerdict::NoMatch);
}

TEST_F(FileScanPieces, EmptyFileAndLastLineWithoutEnd) {
  EXPECT_EQ(scan("", "a").verdict, FileVerdict::NoMatch);
  EXPECT_EQ(scan("one\r\ntwo", "two").verdict, FileVerdict::Match);
}

}  // namespace
}  // namespace koromi::findopen

namespace koromi::findopen {
namespace {

// Lines longer than a piece are matched in overlapping pieces: with reads
// of a few bytes, random texts whose lines run over many pieces must give
// exactly the verdict of matching each whole line.
TEST(LongLinePieces, AgreeWithWholeLineMatchingOnRandomText) {
  const std::vector<QByteArray> pieces{
      "a", "A", "b", " ", "\n", "\n", "\x82\xA0", "\x83\x41", "\xB1", "\x82\x60", "\x82\x81", "\x81\xE0",
      "\x87\x90", "\x88\x9F", "\x88\x9F\x88\x9F", "\x9F", "\x82", "\x80", "\x40", "\xA0", "\x9F\x88", "\r\n",
      "\xB6", "\xDE", "\xDF", "\xB6\xDE", "\xCA\xDF", "\x83\x4B"};  // ｶ ﾞ ﾟ ｶﾞ ﾊﾟ ガ
  std::mt19937 random(5120);
  auto soup = [&](int length) { return test::pieceSoup(pieces, random, length); };
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath("long.txt"));
  int matched = 0;
  for (int round = 0; round < 1500; ++round) {
    const QByteArray text = soup(40 + int(random() % 400));
    QString search = cp932::decode(soup(1 + int(random() % 4)));
    search.remove(u'\r');
    if (search.isEmpty()) continue;
    QFile file(dir.filePath("long.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    for (search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      const bool expected = referenceMatches(text, search, mode) && lineBreakAllows(text, search);
      matched += expected;
      LineMatcher matcher(search, mode);
      ScanScratch scratch;
      scratch.readSize = 1 + random() % 24;
      const FileResult result = scanFile(path, false, matcher, scratch);
      ASSERT_EQ(result.verdict, expected ? FileVerdict::Match : FileVerdict::NoMatch)
          << "text " << text.toHex().toStdString() << " search "
          << cp932::encode(search).bytes.toHex().toStdString() << " mode " << mode << " read "
          << scratch.readSize;
    }
  }
  EXPECT_GT(matched, 300);
}

// Each line (up to CR, CR LF or the end) of decoded text searched on its own.
bool referenceMatchesText(QStringView text, const QString &search, search::CompareMode mode) {
  for (qsizetype pos = 0; pos < text.size();) {
    qsizetype end = text.indexOf(u'\r', pos);
    if (end < 0) end = text.size();
    if (search::FindInText(text.sliced(pos, end - pos).toString(), search, 1, mode).found()) return true;
    pos = end + 1;
    if (pos < text.size() && text[pos] == u'\n') ++pos;
  }
  return false;
}

// The same texts in every form a file comes in: the search finds what
// opening the file and searching each of its lines finds, and passes a
// binary file over.
TEST(LongLinePieces, EveryFormAgreesWithTheOpenedFile) {
  const std::vector<QByteArray> pieces{"a", "b", " ", "\x82\xA0", "\x88\x9F", "\x82", "\xB6", "\xDE",
                                       "\xDF", "\xB6\xDE", "\xCA\xDF", "\x83\x4B", "\x82\xA9", "\xCA"};
  std::mt19937 random(777);
  auto soup = [&](int length) {  // lines long enough to be cut into pieces
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
      bytes += random() % 60 == 0 ? QByteArray(i % 2 ? "\r" : "\r\n") : pieces[random() % pieces.size()];
    return bytes;
  };
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath("form.txt"));
  int matched = 0;
  for (int round = 0; round < 600; ++round) {
    const QByteArray cp932Text = soup(20 + int(random() % 300));
    const QString text = cp932::decode(cp932Text);
    QString search = cp932::decode(soup(1 + int(random() % 3)));
    search.remove(u'\r');
    if (search.isEmpty()) continue;
    QByteArray binary = cp932Text;
    binary.insert(qsizetype(random() % (binary.size() + 1)), '\0');
    const QByteArray files[] = {
        cp932Text, binary, document::encodeUtf8(text).bytes, "\xEF\xBB\xBF" + document::encodeUtf8(text).bytes,
        "\xFF\xFE" + document::encodeUtf16(text, false), "\xFE\xFF" + document::encodeUtf16(text, true)};
    for (const QByteArray &bytes : files) {
      QFile file(dir.filePath("form.txt"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
      file.close();
      const document::DocumentText opened = document::decodeDocumentBytes(bytes);
      for (search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
        FileVerdict expected = FileVerdict::Binary;
        if (opened.format.form != document::TextForm::Binary) {
          expected = referenceMatchesText(opened.text, search, mode) ? FileVerdict::Match : FileVerdict::NoMatch;
          matched += expected == FileVerdict::Match;
        }
        LineMatcher matcher(search, mode);
        ScanScratch scratch;
        scratch.readSize = 1 + random() % 24;
        ASSERT_EQ(scanFile(path, false, matcher, scratch).verdict, expected)
            << "file " << bytes.toHex(' ').toStdString() << " search " << search.toStdString() << " mode "
            << mode << " read " << scratch.readSize;
      }
    }
  }
  EXPECT_GT(matched, 300);
}

// UTF-8 texts of pieces that trip the byte search up (kana and marks, kanji,
// characters outside CP932, pairs of surrogates, now and then a byte that is
// no UTF-8, which makes the file CP932), searched for with runs that are
// searched as bytes: the search finds what opening the file and searching
// each of its lines finds, whatever the reads, and matching the UTF-8 bytes
// agrees with matching their decoded text.
TEST(LongLinePieces, Utf8BytesAgreeWithTheOpenedFile) {
  const std::vector<QString> pieces{u"a"_qs, u"b"_qs, u"A"_qs, u" "_qs, u"\n"_qs, u"日"_qs, u"本"_qs, u"ｶ"_qs,
                                    u"ﾞ"_qs, u"ﾟ"_qs, u"ｶﾞ"_qs, u"ガ"_qs, u"か"_qs, u"한"_qs, u"é"_qs, u"😀"_qs};
  std::mt19937 random(8088);
  auto soup = [&](int length, bool lineEnds) {
    QString text;
    for (int i = 0; i < length; ++i)
      text += lineEnds && random() % 50 == 0 ? QString(i % 2 ? u"\r"_qs : u"\r\n"_qs) : pieces[random() % pieces.size()];
    return text;
  };
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath("utf8.txt"));
  int matched = 0, byBytes = 0;
  for (int round = 0; round < 1500; ++round) {
    // Ended by a line end, so that opening adds none; every third file has
    // its lines ended by LF alone, one long line to the search.
    const bool lfOnly = round % 3 == 0;
    const QString lines = soup(10 + int(random() % 300), !lfOnly) + (lfOnly ? u"\n"_qs : u"\r\n"_qs);
    QByteArray bytes = document::encodeUtf8(lines).bytes;
    if (random() % 8 == 0) bytes.insert(qsizetype(random() % (bytes.size() + 1)), random() % 2 ? "\x80" : "\xE6");
    const QString search = soup(1 + int(random() % 4), false);
    QFile file(dir.filePath("utf8.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const document::DocumentText opened = document::decodeDocumentBytes(bytes);
    for (search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      const bool expected = referenceMatchesText(opened.text, search, mode) && lineBreakAllows(bytes, search);
      LineMatcher matcher(search, mode);
      byBytes += matcher.searchesUtf8Bytes();
      matched += expected && matcher.searchesUtf8Bytes();
      LineMatcher::Scratch text;
      QString decoded;
      document::decodeUtf8Append(bytes.constData(), bytes.size(), decoded);
      ASSERT_EQ(matcher.matchesUtf8(bytes, text), referenceMatchesText(decoded, search, mode))
          << "bytes " << bytes.toHex(' ').toStdString() << " search " << search.toStdString() << " mode " << mode;
      ScanScratch scratch;
      scratch.readSize = 1 + random() % 24;
      ASSERT_EQ(scanFile(path, false, matcher, scratch).verdict, expected ? FileVerdict::Match : FileVerdict::NoMatch)
          << "file " << bytes.toHex(' ').toStdString() << " search " << search.toStdString() << " mode " << mode
          << " read " << scratch.readSize;
    }
  }
  EXPECT_GT(byBytes, 1000);
  EXPECT_GT(matched, 300);
}

// The UTF-8 test that decides a file's form, whose blocks of ASCII and
// three-byte sequences are told at once, agrees with decoding that stops at
// the first invalid byte, on soups of the sequences that trip it up.
TEST(LongLinePieces, Utf8TestAgreesWithDecoding) {
  const std::vector<QByteArray> pieces{"a", "\n", "\xE3\x81\x82", "\xE6\x97\xA5", "\xEF\xBD\xB6", "\xE0\xA0\x80",
                                       "\xED\x9F\xBF", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE0\x80\x80", "\xED\xA0\x80",
                                       "\x80", "\xE3\x81", "\xE3", "\xC0\xAF", "\xFF"};
  const size_t validPieces = 9;
  std::mt19937 random(316);
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes;
    const bool clean = round % 2 == 0;  // of valid pieces only, until perhaps one at the end
    for (int i = 0, length = 1 + int(random() % 40); i < length; ++i)
      bytes += pieces[random() % (clean ? validPieces : pieces.size())];
    if (clean && random() % 4 == 0) bytes += pieces[validPieces + random() % (pieces.size() - validPieces)];
    QString decoded;
    const bool expected = document::decodeUtf8Append(bytes.constData(), bytes.size(), decoded, true);
    valid += expected;
    ASSERT_EQ(document::isValidUtf8(bytes), expected) << bytes.toHex(' ').toStdString();
  }
  EXPECT_GT(valid, 5000);
}

// Stretches around a hit of the UTF-8 byte search: never begun or ended
// between a half-width kana and its mark, never begun at the LF of a CR LF.
TEST(LineMatcher, Utf8StretchesKeepKanaWithMarkAndLineEnds) {
  const struct {
    QString line, search;
  } cases[] = {{u"ｶﾞ日"_qs, u"ﾞ日"_qs},   {u"日ｶﾞ"_qs, u"日ｶ"_qs},    {u"ｶﾞ日"_qs, u"ガ日"_qs},
               {u"日本ｶﾞ"_qs, u"本ガ"_qs}, {u"a\r\n日b"_qs, u"\n日"_qs}, {u"a\n日b"_qs, u"\n日"_qs},
               {u"日ﾞ"_qs, u"日ﾞ"_qs},     {u"ｶﾞﾞ日"_qs, u"ﾞ日"_qs}};
  for (const auto &c : cases) {
    for (search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      LineMatcher matcher(c.search, mode);
      LineMatcher::Scratch scratch;
      ASSERT_TRUE(matcher.searchesUtf8Bytes()) << c.search.toStdString();
      EXPECT_EQ(matcher.matchesUtf8(c.line.toUtf8(), scratch), referenceMatchesText(c.line, c.search, mode))
          << c.line.toStdString() << " / " << c.search.toStdString() << " mode " << mode;
    }
  }
}

// A long line of ｶﾞ only, in every form, cut into pieces at every place:
// the kana alone and the mark alone are never found, ガ always is.
TEST(LongLinePieces, NoPiecePartsAKanaFromItsMark) {
  const QString line = sjis("\xB6\xDE").repeated(200);  // ｶﾞｶﾞ...
  const QByteArray files[] = {cp932::encode(line).bytes, "\xEF\xBB\xBF" + document::encodeUtf8(line).bytes,
                              "\xFF\xFE" + document::encodeUtf16(line, false)};
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath("kana.txt"));
  for (const QByteArray &bytes : files) {
    QFile file(dir.filePath("kana.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    for (const auto &[search, expected] : {std::pair{sjis("\xB6"), FileVerdict::NoMatch},      // ｶ
                                           std::pair{sjis("\xDE"), FileVerdict::NoMatch},      // ﾞ
                                           std::pair{sjis("\xDE\xB6"), FileVerdict::NoMatch},  // ﾞｶ
                                           std::pair{sjis("\x83\x4B"), FileVerdict::Match}}) {  // ガ
      LineMatcher matcher(search, search::TextCompare);
      for (size_t readSize = 1; readSize <= 24; ++readSize) {
        ScanScratch scratch;
        scratch.readSize = readSize;
        ASSERT_EQ(scanFile(path, false, matcher, scratch).verdict, expected)
            << bytes.left(8).toHex().toStdString() << " " << search.toStdString() << " read " << readSize;
      }
    }
  }
}

// A file that is one line of 48 MB (its lines end in LF alone) is read
// with buffers of a few pieces, found at its very end, and not found where
// the search string is missing.
TEST(LongLinePieces, OneHugeLineKeepsTheBuffersSmall) {
  QTemporaryDir dir;
  const QString name = dir.filePath("lf.txt");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray line = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6 text\n";  // 日本語の文 text
  const QByteArray block = line.repeated((1 << 20) / line.size());
  for (int i = 0; i < 48; ++i) file.write(block);
  file.write("\x96\xDA\x88\xF3 marker");  // 目印
  file.close();
  const size_t limit = size_t(8) << 20;
  for (const auto &[search, mode, expected] :
       {std::tuple{sjis("\x96\xDA\x88\xF3"), search::BinaryCompare, FileVerdict::Match},
        std::tuple{QStringLiteral("MARKER"), search::TextCompare, FileVerdict::Match},
        std::tuple{QStringLiteral("absent"), search::TextCompare, FileVerdict::NoMatch},
        std::tuple{QStringLiteral("absent"), search::BinaryCompare, FileVerdict::NoMatch}}) {
    LineMatcher matcher(search, mode);
    ScanScratch scratch;
    EXPECT_EQ(scanFile(QFile::encodeName(name), false, matcher, scratch).verdict, expected);
    EXPECT_LE(scratch.bytes.capacity(), limit);
    EXPECT_LE(size_t(scratch.text.text.capacity()) * sizeof(char16_t), 2 * limit);
  }
}

}  // namespace
}  // namespace koromi::findopen
