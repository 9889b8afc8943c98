// The folder search and Find in the opened document agree on files of every
// form: a file matches exactly when its text, as opening reads it, holds the
// search string.

#include "core/findopen/filescan.h"

#include "bytefolder.h"
#include "core/document/textfile.h"
#include "core/document/textform.h"
#include "core/search/compare.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace koromi::findopen {
namespace {

// Converts by way of UTF-8 and gives an empty array when the charset is unknown or lacks one of
// the characters, so for a text that isn't empty an empty result means failure.
QByteArray encodedAs(const QString &text, const char *charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Room for the longest form: UTF-32 turns one ASCII byte into four, and the 16 extra bytes take
  // a byte order mark or a closing escape sequence.
  QByteArray in = text.toUtf8(), out(4 * in.size() + 16, '\0');
  char *src = in.data(), *dst = out.data();
  size_t srcLeft = size_t(in.size()), dstLeft = size_t(out.size());
  // The second call, without input, writes what the charset still owes at the end, such as the
  // escape back to ASCII in ISO-2022-JP; without it the last bytes would be missing.
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1);
  iconv_close(cd);
  return ok ? out.left(out.size() - qsizetype(dstLeft)) : QByteArray();
}

TEST(FormsAgree, FolderSearchFindsWhatFindFindsInEveryForm) {
  const QString text = u"都市ガスの料金は Tariff 2024 で決まる。\nｶﾞｽ会社とＡＢＣ電力、が゛ではない。\n"
                       "Tomáš Novák wrote the README.\n"_qs;
  const char *charsets[] = {"UTF-8", "CP932", "EUC-JP-MS", "ISO-2022-JP", "UTF-16", "UTF-32"};
  // None of the strings holds a line break, so searching the whole opened text gives the same
  // answer as searching line by line. The characters of 決まる。ｶ stand on both sides of an LF in the
  // text, so it must not be found.
  const QString searches[] = {u"料金"_qs, u"ガス"_qs, u"tariff"_qs, u"abc"_qs, u"ABC"_qs, u"Tomáš"_qs,
                              u"tomas"_qs, u"readme"_qs, u"2024"_qs, u"電力"_qs, u"ではない"_qs, u"かす"_qs,
                              u"決まる。ｶ"_qs, u"Novák"_qs};
  test::ByteNamedTempFolder dir;
  ScanScratch scratch;
  scratch.readSize = 16;  // pieces that cut lines and characters
  int matched = 0;
  for (const char *charset : charsets) {
    // ISO-2022-JP holds neither half-width kana (for iconv) nor á, CP932 no á
    const bool iso = QByteArrayView(charset) == "ISO-2022-JP";
    QString written = iso ? u"都市ガスの料金は Tariff 2024 で決まる。\nＡＢＣ電力\n"_qs : text;
    if (QByteArrayView(charset) == "CP932") written.replace(u"Tomáš Novák"_qs, u"Tomas Novak"_qs);
    const QByteArray bytes = encodedAs(written, charset);
    ASSERT_FALSE(bytes.isEmpty()) << charset;
    const QByteArray path = QByteArray(dir.path()) + "/file.txt";
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    const document::DocumentText opened = document::decodeDocumentBytes(bytes);
    ASSERT_NE(opened.format.form, document::TextForm::Binary) << charset;
    EXPECT_EQ(QString(opened.text).remove(u'\r'), written) << charset;
    for (const QString &search : searches) {
      for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
        const LineMatcher matcher(search, mode);
        const bool inDocument = search::FindInText(opened.text, search, 1, mode).found();
        const FileResult result = scanFile(path, false, matcher, scratch);
        EXPECT_EQ(result.verdict == FileVerdict::Match, inDocument)
            << charset << " / " << search.toStdString() << " mode " << int(mode);
        matched += inDocument;
      }
    }
  }
  // 6 charsets, 14 strings and 2 modes make 168 comparisons; more than 40 have to be matches, or
  // agreement could just mean that both sides find nothing.
  EXPECT_GT(matched, 40);
}

// The lines of the opened document, by its line break: in an LF file a CR
// is a character of its line, in any other a CR ends one and LF does not.
QStringList documentLines(const document::DocumentText &opened) {
  // In an LF file, ef CR LF gh LF gives ef with its CR, then gh, then an empty last line.
  return opened.text.split(document::lineBreakText(opened.format.lineBreak).toString());
}

void writeFile(const QByteArray &path, const QByteArray &bytes) {
  const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
  ::close(fd);
}

// Runs each piece on a thread of its own, all at once.
class ThreadPerPiece : public PieceRunner {
 public:
  // The lambdas hold task and held by reference, so every thread is joined before the function
  // returns; i is copied because the loop changes it while threads run.
  bool runPieces(qsizetype count, const std::function<bool(qsizetype)> &task) override {
    std::atomic<bool> held = false;
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < count; ++i) threads.emplace_back([&, i] { held = task(i) || held; });
    for (std::thread &thread : threads) thread.join();
    return held;
  }
};

// A file whose bytes hold the search string in none of its byte forms is
// only searched, its form never weighed; every other file, including one
// that holds the string's bytes in a form it is not read as, is decided as
// before: by its form, read in full. A read of 1,024 bytes shows UTF-8
// alone, so the rest of a long file is searched without its EUC-JP forms,
// and may be searched in pieces of 2,048 bytes on threads of their own.
TEST(FormsAgree, FilesWithoutTheStringsBytesAreJudgedAsOpeningReadsThem) {
  ThreadPerPiece threads;
  const QString text = u"都市ガスの料金は Tariff 2024 で決まる。\nｶﾞｽ会社とＡＢＣ電力。\n"_qs.repeated(80);
  const QByteArray utf8 = text.toUtf8();
  const QByteArray cp932 = encodedAs(text, "CP932");
  const QByteArray eucJp = encodedAs(text, "EUC-JP-MS");
  document::TextFormDetector firstRead;
  firstRead.feed(QByteArrayView(utf8).first(1024));
  // A precondition of the cases below: only when the first 1,024 bytes show UTF-8 alone is the
  // rest of a long file searched without its EUC-JP forms.
  ASSERT_TRUE(firstRead.readsAsUtf8Alone());
  struct File {
    const char *name;
    QByteArray bytes;
  };
  // In the late cases the byte that can change the form lies beyond 1,024 bytes, so the first read
  // looks like plain UTF-8. For the word across two pieces, the run of x is sized so that 目印
  // starts at 1,024 + 4 × 2,048 - 3 = 9,213: 目 takes the three bytes up to 9,215, and 印 starts the
  // next piece at 9,216.
  const File files[] = {
      {"UTF-8", utf8},
      {"CP932", cp932},
      {"EUC-JP", eucJp},
      {"ISO-2022-JP", encodedAs(u"都市ガスの料金は Tariff 2024 で決まる。\nＡＢＣ電力\n"_qs.repeated(40), "ISO-2022-JP")},
      {"UTF-16 with its mark", encodedAs(text, "UTF-16")},
      {"NUL early", QByteArray(1, '\0') + utf8},
      {"NUL late", utf8 + QByteArray(1, '\0')},
      {"control bytes, no NUL", QByteArray(utf8.size(), '\x01') + utf8},
      {"UTF-8, invalid byte early", "\xE9" + utf8},
      {"UTF-8, invalid byte late", utf8 + "\xE9"},
      {"UTF-8 holding CP932 bytes", utf8 + encodedAs(u"目印の料金、ｶﾞｽ"_qs, "CP932") + utf8},
      {"CP932 holding UTF-8 bytes", cp932 + u"目印"_qs.toUtf8() + cp932},
      {"UTF-8, a word late", utf8 + u"目印の料金、ｶﾞｽ"_qs.toUtf8() + utf8},
      // 目印 across the start of the fifth piece of 2,048 bytes after the first read
      {"UTF-8, a word across two pieces", utf8 + QByteArray(1024 + 4 * 2048 - 3 - utf8.size(), 'x') + u"目印"_qs.toUtf8() + utf8},
      {"UTF-8, then CP932", utf8 + cp932 + encodedAs(u"目印の料金、ｶﾞｽ、ｋｏｒｏｍｉ"_qs, "CP932")},
      {"UTF-8, then EUC-JP", utf8 + eucJp},
      {"UTF-8 holding EUC-JP bytes", utf8 + encodedAs(u"目印の料金、ｶﾞｽ"_qs, "EUC-JP-MS") + utf8},
  };
  struct Search {
    QString string;
    bool byBytes[2];  // whether the shortcut applies, exact and text mode
  };
  // In exact mode only the two strings with a CR or LF go without the shortcut. In text mode those
  // with kana or full-width letters lose it too, while kanji and ASCII keep it: 料金 and tariff have
  // it in both modes, がす in exact mode alone.
  const Search searches[] = {
      {u"料金"_qs, {true, true}},       {u"目印"_qs, {true, true}},     {u"tariff"_qs, {true, true}},
      {u"Tariff 2024"_qs, {true, true}}, {u"koromi"_qs, {true, true}},   {u"がす"_qs, {true, false}},
      {u"ガス"_qs, {true, false}},       {u"ｶﾞｽ"_qs, {true, false}},     {u"ＡＢＣ"_qs, {true, false}},
      {u"金\r"_qs, {false, false}},     {u"。\nｶ"_qs, {false, false}}, {u"2024 で"_qs, {true, false}},
  };
  test::ByteNamedTempFolder dir;
  const QByteArray path = QByteArray(dir.path()) + "/file.txt";
  int matched = 0, unmatched = 0;
  for (const File &file : files) {
    ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
    writeFile(path, file.bytes);
    const document::DocumentText opened = document::decodeDocumentBytes(file.bytes);
    // A binary file gets no lines, so any_of below is false for it and no match is expected.
    const QStringList lines = opened.format.form == document::TextForm::Binary ? QStringList() : documentLines(opened);
    for (const Search &search : searches) {
      for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
        const LineMatcher matcher(search.string, mode);
        // The comparison gives 0 for exact and 1 for text mode, the order of byBytes.
        EXPECT_EQ(matcher.anyFormFinder().has_value(), search.byBytes[mode == search::TextCompare])
            << search.string.toStdString();
        const bool inDocument = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
          return search::FindInText(line, search.string, 1, mode).found();
        });
        (inDocument ? matched : unmatched) += 1;
        // Reads of 7 bytes cut lines and characters, 1,024 leave a rest after the first read, and
        // 262,144 take any of these files at once.
        for (const size_t readSize : {size_t(7), size_t(1024), size_t(1) << 18}) {
          for (PieceRunner *pieces : {static_cast<PieceRunner *>(nullptr), static_cast<PieceRunner *>(&threads)}) {
            // The runner is tried only with the 1,024-byte read, which makes four scans for each
            // file, string and mode: three without it and one with it.
            if (pieces && readSize != 1024) continue;
            ScanScratch scratch;
            scratch.readSize = readSize;
            scratch.pieces = pieces;
            scratch.pieceSize = 2048;
            const FileVerdict verdict = scanFile(path, false, matcher, scratch).verdict;
            EXPECT_EQ(verdict == FileVerdict::Match, inDocument)
                << file.name << " / " << QString(search.string).toUtf8().toHex(' ').toStdString() << " mode "
                << int(mode) << " read " << readSize << (pieces ? " in pieces" : "");
            if (opened.format.form == document::TextForm::Binary) {
              EXPECT_EQ(verdict, FileVerdict::Binary) << file.name;
            }
          }
        }
      }
    }
  }
  // Counted once for each file, string and mode, 17 × 12 × 2 = 408 in all, whatever the read
  // sizes. Both answers must be well represented, or the test would say little about one of them.
  EXPECT_GT(matched, 60);
  EXPECT_GT(unmatched, 60);
}

TEST(FormsAgree, FolderSearchLinesAreTheDocumentsLines) {
  struct Fixture {
    const char *name;
    QString text;
    document::LineBreak lineBreak;
  };
  const Fixture fixtures[] = {
      {"LF with lone CRs", u"あb\rcd\nef\r\ngh\n"_qs, document::LineBreak::Lf},
      {"CR LF with a lone LF and CR", u"あb\r\ncd\nef\rgh\r\n"_qs, document::LineBreak::CrLf},
      {"CR alone", u"あb\rcd\ref\r"_qs, document::LineBreak::CrLf},
      {"no line end", u"あb\rcd"_qs, document::LineBreak::CrLf},
  };
  // Some strings fit one kind of file only: b CR c is found where LF ends the lines, as あb CR cd
  // is one line there, and d LF e where CR LF does, in the line cd LF ef. b CR LF c is found in
  // none, since that CR LF ends a line.
  const QString searches[] = {u"b\rc"_qs, u"あB\rCD"_qs, u"cd"_qs, u"d\ne"_qs, u"f\r"_qs, u"\rg"_qs, u"\ncd"_qs,
                              u"\rcd"_qs, u"b\r\nc"_qs, u"cd\nef"_qs, u"ef\r"_qs, u"gh"_qs, u"\r"_qs, u"\n"_qs};
  test::ByteNamedTempFolder dir;
  const QByteArray path = QByteArray(dir.path()) + "/file.txt";
  for (const Fixture &fixture : fixtures) {
    for (const char *charset : {"UTF-8", "CP932", "UTF-16"}) {
      const QByteArray bytes = encodedAs(fixture.text, charset);
      const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
      ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
      ::close(fd);
      const document::DocumentText opened = document::decodeDocumentBytes(bytes);
      // The expected lines are split at this line break, so it is checked against the fixture
      // first; a file with no LF at all counts as CR LF.
      ASSERT_EQ(opened.format.lineBreak, fixture.lineBreak) << fixture.name << " " << charset;
      const QStringList lines = documentLines(opened);
      for (const QString &search : searches) {
        for (const search::CompareMode mode : {search::BinaryCompare, search::TextCompare}) {
          const bool inDocument = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            return search::FindInText(line, search, 1, mode).found();
          });
          const LineMatcher matcher(search, mode);
          // Three bytes is an odd size, so a read can end inside a UTF-16 unit or between CR and
          // LF, while 1 MiB takes the whole file at once. The verdict must be the same for both.
          for (const size_t readSize : {size_t(3), size_t(1) << 20}) {
            ScanScratch scratch;
            scratch.readSize = readSize;
            const FileResult result = scanFile(path, false, matcher, scratch);
            EXPECT_EQ(result.verdict == FileVerdict::Match, inDocument)
                << fixture.name << " / " << charset << " / " << QString(search).toUtf8().toHex(' ').toStdString()
                << " mode " << int(mode) << " read " << readSize;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace koromi::findopen
