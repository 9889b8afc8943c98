// The folder search over EUC-JP files searches their bytes: a file is
// listed exactly when opening it (as EUC-JP) and Find from the start would
// find the string, however its reads cut the lines and wherever the
// string's bytes also turn up inside other characters.

#include "core/findopen/eucjpmatcher.h"
#include "core/findopen/filescan.h"
#include "core/findopen/linematcher.h"

#include "bytefolder.h"
#include "piecesoup.h"
#include "core/document/eucjp.h"
#include "core/document/textfile.h"
#include "core/search/compare.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace koromi::findopen {
namespace {

QString decodeEucJp(QByteArrayView bytes) {
  QString text;
  eucjp::decodeAppend(bytes.data(), bytes.size(), text);
  return text;
}

void writeFile(const QByteArray &path, const QByteArray &bytes) {
  const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
  ::close(fd);
}

// What Find in the opened document finds: a line of it, by the document's
// line break, holds the string.
bool findFinds(const document::DocumentText &opened, const QString &search, search::CompareMode mode) {
  const QStringList lines = opened.text.split(document::lineBreakText(opened.format.lineBreak).toString());
  return std::any_of(lines.begin(), lines.end(),
                     [&](const QString &line) { return search::FindInText(line, search, 1, mode).found(); });
}

// Enough Japanese prose around the cases that the file opens as EUC-JP.
const QString kProse = u"これはふつうの日本語で書かれた説明です。ひらがなが多いので、どの形で読むかはすぐにわかります。"_qs;

TEST(EucJpSearch, FolderSearchFindsWhatFindFindsInTheOpenedFile) {
  // Each holds byte strings that are also the bytes of another character
  // read from its second byte on: ぅ◆ is A4A5 A2A1 around ア (A5A2), な言
  // is A4CA B8C0 around 文 (CAB8), 丂 is 8F B0A1 around 亜 (B0A1).
  const QString contexts[] = {u"会議の文字列を見る"_qs, u"ぅ◆と、な言"_qs,  u"丂とǎ"_qs,
                              u"ｶﾞｽ会社"_qs,           u"カ゛スの炎"_qs,    u"ガスの火"_qs,
                              u"ＫｏＲｏＭｉで書く"_qs, u"KOROMI-marker"_qs, u"ｋｏｒｏｍｉ"_qs,
                              u"ﾊﾟﾝとパン"_qs,          u"行末\n次の行"_qs,  u"行末\r次の行"_qs};
  const QString searches[] = {u"文字列"_qs, u"文"_qs,      u"ア"_qs,     u"亜"_qs,       u"丂"_qs,
                              u"ǎ"_qs,     u"ガス"_qs,    u"ｶﾞｽ"_qs,    u"カ"_qs,       u"ｶ"_qs,
                              u"ス会"_qs,   u"koromi"_qs,  u"KOROMI"_qs, u"ｋｏｒｏｍｉ"_qs, u"Ｋ"_qs,
                              u"ｏ"_qs,     u"ぅ"_qs,      u"◆と"_qs,   u"ぱん"_qs,     u"ﾊﾟﾝ"_qs,
                              u"末\n次"_qs, u"末\r次"_qs,  u"\n次"_qs,   u"末\r"_qs,     u"行末"_qs};
  // Characters before the case move it across the reads and shift it
  // against the two-byte characters.
  const QString before[] = {u""_qs, u"x"_qs, u"漢"_qs, u"漢x"_qs, u"漢漢漢"_qs, u"漢漢漢漢漢漢x"_qs};
  struct Searched {
    QString search;
    search::CompareMode mode;
    std::unique_ptr<LineMatcher> matcher;
  };
  std::vector<Searched> searched;
  for (const QString &search : searches)
    for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare})
      searched.push_back({search, mode, std::make_unique<LineMatcher>(search, mode)});

  test::ByteNamedTempFolder dir;
  const QByteArray path = QByteArray(dir.path()) + "/file.txt";
  int found = 0, files = 0;
  for (const QString &context : contexts) {
    for (const QString &pad : before) {
      for (const QString &lineBreak : {u"\r\n"_qs, u"\n"_qs}) {
        const QString text = kProse + lineBreak + pad + context + u"。"_qs + lineBreak + kProse + lineBreak;
        const QByteArray bytes = eucjp::encode(text).bytes;
        writeFile(path, bytes);
        const document::DocumentText opened = document::decodeDocumentBytes(bytes);
        ASSERT_EQ(opened.format.form, document::TextForm::EucJp) << context.toStdString();
        ++files;
        for (const auto &[search, mode, matcher] : searched) {
          const bool expected = findFinds(opened, search, mode);
          found += expected;
          for (const size_t readSize : {size_t(3), size_t(7), size_t(16), size_t(1) << 20}) {
            ScanScratch scratch;
            scratch.readSize = readSize;
            EXPECT_EQ(scanFile(path, false, *matcher, scratch).verdict == FileVerdict::Match, expected)
                << "context " << (pad + context).toStdString() << " / " << search.toUtf8().toHex(' ').toStdString()
                << " mode " << int(mode) << " read " << readSize << " break " << lineBreak.size();
          }
        }
      }
    }
  }
  EXPECT_GT(found, files * 2);  // the table holds matches, not only misses
}

// Random runs of EUC-JP characters, invalid bytes and line ends: the bytes
// search says what decoding each line and searching it says.
TEST(EucJpSearch, AgreesWithDecodingOnRandomText) {
  const std::vector<QByteArray> pieces{
      "a", "A", " ", "\r", "\n", "\r\n", "\xA4\xA2", "\xA5\xA2", "\xA4\xA5", "\xA2\xA1", "\xB0\xA1",
      "\x8F\xB0\xA1", "\x8F\xAB\xA6", "\x8E\xB1", "\x8E\xB6", "\x8E\xDE", "\xA1\xAB", "\xA5\xAB", "\xA5\xAC",
      "\xA3\xC1", "\xA3\xE1", "\x8E", "\x8F", "\xA1", "\xFF", "\x80", "\xA9\xA1", "\x8F\xB0"};
  std::mt19937 random(5021);
  auto soup = [&](int length) { return test::pieceSoup(pieces, random, length); };
  int matched = 0;
  for (int round = 0; round < 4000; ++round) {
    const QByteArray bytes = soup(int(random() % 40));
    QString search = decodeEucJp(soup(1 + int(random() % 3)));
    search.remove(u'\r');
    if (search.isEmpty()) continue;
    for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      bool expected = false;
      for (const QString &line : decodeEucJp(bytes).replace(u"\r\n"_qs, u"\r"_qs).split(u'\r'))
        expected = expected || search::FindInText(line, search, 1, mode).found();
      matched += expected;
      const LineMatcher matcher(search, mode);
      LineMatcher::Scratch scratch;
      ASSERT_EQ(matcher.matchesEucJp(bytes, scratch), expected)
          << "text " << bytes.toHex().toStdString() << " search " << search.toUtf8().toHex().toStdString()
          << " mode " << mode;
    }
  }
  EXPECT_GT(matched, 500);
}

// Lines longer than a piece, read a few bytes at a time: the pieces never
// part a character or a kana from its mark.
TEST(EucJpSearch, LongLinesReadInPiecesAgreeWithTheOpenedFile) {
  const std::vector<QString> pieces{u"あ"_qs, u"ア"_qs, u"亜"_qs, u"丂"_qs, u"ｶ"_qs,  u"ﾞ"_qs, u"゛"_qs,
                                    u"カ"_qs, u"ガ"_qs, u"ｱ"_qs,  u"x"_qs,  u"Ａ"_qs, u"a"_qs,  u"◆"_qs};
  std::mt19937 random(212);
  auto soup = [&](int length) { return test::pieceSoup(pieces, random, length); };
  test::ByteNamedTempFolder dir;
  const QByteArray path = QByteArray(dir.path()) + "/long.txt";
  int matched = 0;
  for (int round = 0; round < 600; ++round) {
    const QString text = kProse + soup(40 + int(random() % 300)) + u"\n"_qs + kProse;
    const QString search = soup(1 + int(random() % 3));
    const QByteArray bytes = eucjp::encode(text).bytes;
    writeFile(path, bytes);
    const document::DocumentText opened = document::decodeDocumentBytes(bytes);
    ASSERT_EQ(opened.format.form, document::TextForm::EucJp);
    for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
      const bool expected = findFinds(opened, search, mode);
      matched += expected;
      const LineMatcher matcher(search, mode);
      ScanScratch scratch;
      scratch.readSize = 1 + random() % 24;
      ASSERT_EQ(scanFile(path, false, matcher, scratch).verdict == FileVerdict::Match, expected)
          << "text " << text.toStdString() << " search " << search.toStdString() << " mode " << mode << " read "
          << scratch.readSize;
    }
  }
  EXPECT_GT(matched, 300);
}

// However the reads fall, no piece of a long line ends inside a character
// (its lead byte would read as a byte of its own) or between a kana and its
// mark (ｶ of ｶﾞ would count as ｶ).
TEST(EucJpSearch, NoPiecePartsACharacterOrAKanaFromItsMark) {
  const QString text = u"これは日本語の説明です。ひらがなの多い文章なので、どの形で読むのもすぐに見えます。\n"_qs +
                       u"ｶﾞ"_qs.repeated(150) + u"カ゛"_qs.repeated(150) + u"あ"_qs.repeated(150);
  const QByteArray bytes = eucjp::encode(text).bytes;
  test::ByteNamedTempFolder dir;
  const QByteArray path = QByteArray(dir.path()) + "/kana.txt";
  writeFile(path, bytes);
  const document::DocumentText opened = document::decodeDocumentBytes(bytes);
  ASSERT_EQ(opened.format.form, document::TextForm::EucJp);
  const struct {
    QString search;
    search::CompareMode mode;
  } cases[] = {{u"ｶ"_qs, search::TextCompare},         {u"ﾞ"_qs, search::TextCompare},
               {u"ﾞｶ"_qs, search::TextCompare},        {u"ガガ"_qs, search::TextCompare},
               {u"カ"_qs, search::TextCompare},        {u"゛カ"_qs, search::TextCompare},
               {QString(QChar(0xDCA4)), search::BinaryCompare}, {QString(QChar(0xDC8E)), search::BinaryCompare},
               {u"ｶﾞｶ"_qs, search::BinaryCompare}};
  for (const auto &c : cases) {
    const LineMatcher matcher(c.search, c.mode);
    const bool expected = findFinds(opened, c.search, c.mode);
    for (size_t readSize = 1; readSize <= 24; ++readSize) {
      ScanScratch scratch;
      scratch.readSize = readSize;
      ASSERT_EQ(scanFile(path, false, matcher, scratch).verdict == FileVerdict::Match, expected)
          << c.search.toUtf8().toHex(' ').toStdString() << " mode " << c.mode << " read " << readSize;
    }
  }
}

// The strings of everyday searches never make the whole file decoded.
TEST(EucJpSearch, EverydayStringsAreSearchedAsBytes) {
  struct Case {
    QString search;
    search::CompareMode mode;
  };
  const Case cases[] = {{u"目印の文字列"_qs, search::BinaryCompare}, {u"目印の文字列"_qs, search::TextCompare},
                        {u"KOROMI-marker"_qs, search::BinaryCompare}, {u"koromi-marker"_qs, search::TextCompare},
                        {u"あいう"_qs, search::TextCompare},          {u"Linuxの"_qs, search::TextCompare},
                        {u"a"_qs, search::BinaryCompare},             {u"ｶﾞｽ"_qs, search::TextCompare}};
  for (const Case &c : cases)
    EXPECT_TRUE(EucJpMatcher(c.search, c.mode, '\r').searchesBytes()) << c.search.toStdString() << " " << c.mode;
}

}  // namespace
}  // namespace koromi::findopen
