/*
 * Checks that bytes decoded into a DocumentText and encoded again come back unchanged apart from
 * line ends, and that ReadDocumentFile agrees with decoding the same bytes in memory. Small tables
 * give exact text and bytes; larger inputs are compared with lineEndsAsWrittenBack, which the line
 * table ties to hand-written values. Encoding takes text, format and altForms from one decoded
 * document, since altForms holds positions in that text. File tests write a file first, read it,
 * and compare its paragraph index with one rebuilt from the text. The remaining tests cover
 * refused paths and error texts.
 */
#include "core/document/textfile.h"
#include "core/document/textform.h"

#include "corpus.h"
#include "file_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

using test::FileTest;
using test::lineEndsAsWrittenBack;
using test::readBytes;
using test::writeBytes;

// Passes altForms along so that characters with more than one CP932 encoding return to the bytes
// they were read from. The encoder's counts of unmappable characters are dropped here.
QByteArray writtenBack(const DocumentText &document) {
  return encodeDocumentText(document.text, document.format, document.altForms).bytes;
}

struct LineCase {
  const char *name;
  QByteArray file;
  QString text;        // what reading gives
  QByteArray written;  // what writing that text back gives
};

void PrintTo(const LineCase &c, std::ostream *out) { *out << c.name; }

class LineRuleTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRuleTest, ReadsAndWritesBack) {
  const LineCase &c = GetParam();
  const DocumentText document = decodeDocumentBytes(c.file);
  EXPECT_EQ(document.text, c.text);
  const QByteArray written = writtenBack(document);
  EXPECT_EQ(written, c.written);
  // Also checks the helper against the table, because the corpus and byte-pair tests have no
  // hand-written result and rely on it alone.
  EXPECT_EQ(written, lineEndsAsWrittenBack(c.file));
  // A second open-and-save changes nothing more.
  EXPECT_EQ(writtenBack(decodeDocumentBytes(written)), written);
}

// A lone CR gains an LF, while a lone LF stays as it is, even beside CR LF. An unended last line
// gets LF if the file's breaks are LF, otherwise CR LF: "a\nb" gives "a\nb\n", but "a\rb" gives
// "a\r\nb\r\n". An empty file gains nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LineRuleTest,
    ::testing::Values(LineCase{"empty", "", "", ""},
                      LineCase{"crlf_lines", "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LineCase{"last_line_unended", "a\r\nb", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LineCase{"lone_cr", "a\rb", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LineCase{"lf_file_last_line_unended", "a\nb", "a\nb\n", "a\nb\n"},
                      LineCase{"lf_file", "a\nb\n", "a\nb\n", "a\nb\n"},
                      LineCase{"lf_in_a_crlf_file", "a\nb\r\n", "a\nb\r\n", "a\nb\r\n"},
                      LineCase{"empty_last_line", "a\r\n\r\n", "a\r\n\r\n", "a\r\n\r\n"},
                      LineCase{"cr_only", "\r", "\r\n", "\r\n"},
                      LineCase{"final_cr", "a\r", "a\r\n", "a\r\n"},
                      LineCase{"cr_before_crlf", "\r\r\n", "\r\n\r\n", "\r\n\r\n"},
                      LineCase{"lf_cr", "a\n\r", "a\n\r\n", "a\n\r\n"},
                      LineCase{"lf_only", "\n", "\n", "\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// With no format given, encoding uses CP932 and CR LF: three characters make six bytes, and the
// line end adds two.
TEST(DocumentTextTest, TypedTextGetsOneFinalLineEnd) {
  const cp932::EncodeResult result = encodeDocumentText(u"日本語");
  EXPECT_EQ(result.bytes, QByteArray("\x93\xfa\x96\x7b\x8c\xea\r\n"));
  EXPECT_EQ(result.unmappableCount, 0);
}

TEST(DocumentTextTest, AlternativeFormsAreFoundAfterInsertedLineFeeds) {
  // NEC row 13 "≒" (87 90) and IBM "Ⅰ" (FA 4A) are the forms encoding would
  // not pick; each lone CR before them gains an LF in the text.
  const QByteArray file("a\r\x87\x90" "b\r\xfa\x4a", 8);
  const DocumentText document = decodeDocumentBytes(file);
  ASSERT_EQ(document.text, u"a\r\n≒b\r\nⅠ\r\n"_qs);
  ASSERT_EQ(document.altForms.size(), 2u);
  // Positions count UTF-16 units of the finished text, not file bytes. The two forms start at
  // bytes 2 and 6, but stand at 3 and 7 in the text once one and then two LFs have been inserted
  // before them.
  EXPECT_EQ(document.altForms[0].pos, 3);
  EXPECT_EQ(document.altForms[0].bytes, 0x8790);
  EXPECT_EQ(document.altForms[1].pos, 7);
  EXPECT_EQ(document.altForms[1].bytes, 0xFA4A);
  EXPECT_EQ(writtenBack(document), lineEndsAsWrittenBack(file));
}

// All 65,536 pairs stand in one file of 131,072 bytes with nothing between them, so the second
// byte of one pair can also combine with the first byte of the next.
TEST(DocumentTextTest, EveryBytePairComesBack) {
  QByteArray file;
  for (int lead = 0; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) file.append(char(lead)).append(char(trail));
  const DocumentText document = decodeDocumentBytes(file);
  EXPECT_EQ(writtenBack(document), lineEndsAsWrittenBack(file));
}

class CorpusRoundTripTest : public ::testing::TestWithParam<const char *> {};

TEST_P(CorpusRoundTripTest, WritesBackTheSameBytesApartFromLineEnds) {
  KOROMI_CORPUS_BYTES(file, GetParam());
  // An empty file would pass the comparison below without testing anything.
  ASSERT_FALSE(file.isEmpty());
  const DocumentText document = decodeDocumentBytes(file);
  const QByteArray written = writtenBack(document);
  // Compares inside EXPECT_TRUE so that a failure prints two sizes instead of two whole files.
  EXPECT_TRUE(written == lineEndsAsWrittenBack(file)) << "sizes " << written.size() << " and "
                                                      << lineEndsAsWrittenBack(file).size();
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTripTest,
                         ::testing::Values("debian-reference.ja.cp932-crlf.txt",
                                           "maint-guide.ja.cp932-lf.txt",
                                           "debian-faq.ja.cp932-crlf.txt", "cp932-every-char.txt",
                                           "cp932-duplicates.txt"));

class ReadDocumentFileTest : public FileTest {};

TEST_F(ReadDocumentFileTest, ReadsTheWholeFileWithTheLineRule) {
  const QString path = pathOf(u"文書.txt"_qs);
  writeBytes(path, "\x82\xa0\r\x82\xa2");
  const ReadResult result = ReadDocumentFile(path);
  ASSERT_TRUE(result.ok) << result.error.reason.toStdString();
  EXPECT_EQ(result.document.text, u"あ\r\nい\r\n"_qs);
}

// The reader tells where the first unreadable byte stands, wherever it
// falls among the blocks it looks through, and tells its paragraphs.
TEST_F(ReadDocumentFileTest, TellsTheFirstUnreadableByteAndTheParagraphs) {
  const QString path = pathOf(u"文書.txt"_qs);
  // Each repeat is 9 bytes, so the body is 2700 bytes long and the last offset tried below is its
  // very end. The offset -1 means nothing is inserted.
  const QByteArray body = QByteArray("abc\r\n\x82\xa0\r\n").repeated(300);
  for (const qsizetype at : {qsizetype(-1), qsizetype(0), qsizetype(511), qsizetype(512), qsizetype(1023),
                             body.size()}) {
    SCOPED_TRACE(at);
    QByteArray bytes = body;
    if (at >= 0) bytes.insert(at, "\x85\x40");  // no character in CP932
    writeBytes(path, bytes);
    const ReadResult result = ReadDocumentFile(path);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.document.format.form, TextForm::Cp932);
    // The expected place is computed from the text, as the inserted pair need not be what fails.
    // At 1023, which is 6 past a multiple of 9, it splits 82 A0: 82 85 then reads as a character,
    // 40 as "@", and A0 is left invalid.
    EXPECT_EQ(result.document.firstInvalid, firstInvalidUnit(result.document.text));
    // Agreement alone would also hold if both sides always gave -1, so this ties the result to
    // whether bytes were inserted.
    EXPECT_EQ(*result.document.firstInvalid >= 0, at >= 0);
    ParagraphIndex fresh;
    fresh.rebuild(result.document.text);
    ASSERT_TRUE(result.document.paragraphs);
    EXPECT_EQ(result.document.paragraphs->count(), fresh.count());
  }
}

// A long file is read and decoded a piece at a time on several threads: it
// reads as its bytes decoded whole do, in CP932 and in the other forms
// (each file here is over 4 MiB, the length from which it is so read).
TEST_F(ReadDocumentFileTest, ALongFileReadsAsItsBytesDecodedWhole) {
  const QByteArray cp932Line("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD abc");
  // The sizes are 6,150,005, 5,100,000 and 6,200,000 bytes. In the first, each 41-byte repeat has
  // a lone CR, so text positions drift away from file positions and a later piece's place depends
  // on the LFs inserted before it.
  const QByteArray bodies[] = {
      (cp932Line + "\r\n" + cp932Line + "\r" + "\xED\x40\x87\x90\r\n").repeated(150000) + "\x85\x40" "end",
      (cp932Line + "\n").repeated(300000),
      (u"日本語の文章です。abc\n"_qs.toUtf8()).repeated(200000),
  };
  const QString path = pathOf(u"長い.txt"_qs);
  for (const QByteArray &bytes : bodies) {
    writeBytes(path, bytes);
    const DocumentText whole = decodeDocumentBytes(bytes);
    SCOPED_TRACE(textFormName(whole.format.form).toStdString());
    const ReadResult read = ReadDocumentFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.document.format, whole.format);
    EXPECT_TRUE(read.document.text == whole.text);
    // Only the number of forms is compared here; their positions and bytes matter to the
    // written-back comparison at the end of the loop.
    EXPECT_EQ(read.document.altForms.size(), whole.altForms.size());
    EXPECT_EQ(read.document.firstInvalid, firstInvalidUnit(whole.text));
    ParagraphIndex fresh;
    fresh.rebuild(whole.text);
    ASSERT_TRUE(read.document.paragraphs);
    ASSERT_EQ(read.document.paragraphs->count(), fresh.count());
    // Samples every 997th paragraph start, about 301 checks for the 300,000-line body, which is
    // enough to notice a piece whose starts are shifted.
    for (qsizetype k = 0; k < fresh.count(); k += 997) EXPECT_EQ(read.document.paragraphs->start(k), fresh.start(k));
    EXPECT_EQ(writtenBack(read.document), writtenBack(whole));
  }
}

// Changes the file at the first progress of its read, while the pieces
// behind are still being read.
class ChangeWhileRead : public FileProgress {
 public:
  ChangeWhileRead(QByteArray path, std::function<void(int fd)> change)
      : path_(std::move(path)), change_(std::move(change)) {}
  // Runs the change once, however often progress is reported, and returns true so that the read
  // goes on.
  bool proceed(qint64, qint64) override {
    if (!changed_) {
      changed_ = true;
      // Opens the existing file in place, without truncating it, so the reader's open file sees
      // the change. O_APPEND puts the grown part at the end.
      const int fd = ::open(path_.constData(), O_WRONLY | O_APPEND);
      EXPECT_GE(fd, 0);
      change_(fd);
      ::close(fd);
    }
    return true;
  }

 private:
  QByteArray path_;
  std::function<void(int fd)> change_;
  bool changed_ = false;
};

// However the reading threads fall against the change, the text is that of
// the file as it was or as it became, never a mixture.
TEST_F(ReadDocumentFileTest, AFileChangedWhileReadReadsAsItWasOrBecame) {
  const QByteArray was = QByteArray("\x93\xFA\x96\x7B\x8C\xEA abc\r\n").repeated(2'000'000);
  const QByteArray half = was.first(was.size() / 2);
  const QByteArray grown = was + QByteArray("\x82\xA0\r\n").repeated(1000);
  const QString path = pathOf(u"変わる.txt"_qs);
  const struct {
    const char *name;
    std::function<void(int fd)> change;
    QByteArray became;
  } changes[] = {
      {"shrinks", [&](int fd) { EXPECT_EQ(::ftruncate(fd, off_t(half.size())), 0); }, half},
      {"grows", [&](int fd) {
         const QByteArray more = grown.sliced(was.size());
         EXPECT_EQ(::write(fd, more.constData(), size_t(more.size())), more.size());
       }, grown},
  };
  for (const auto &change : changes) {
    SCOPED_TRACE(change.name);
    // Restores the full file, since the previous case left it changed.
    writeBytes(path, was);
    ChangeWhileRead changing(test::local(path), change.change);
    const ReadResult read = ReadDocumentFile(path, &changing);
    ASSERT_TRUE(read.ok);
    const QString asItWas = decodeDocumentBytes(was).text, asItBecame = decodeDocumentBytes(change.became).text;
    EXPECT_TRUE(read.document.text == asItWas || read.document.text == asItBecame);
    ASSERT_TRUE(read.document.paragraphs);
    ParagraphIndex fresh;
    fresh.rebuild(read.document.text);
    // The index must belong to the text that was returned: one from the other state would differ
    // by about 1,000,000 paragraphs after shrinking, or 1000 after growing.
    EXPECT_EQ(read.document.paragraphs->count(), fresh.count());
  }
}

TEST_F(ReadDocumentFileTest, MissingFileIsReported) {
  const QString path = pathOf(u"ない.txt"_qs);
  const ReadResult result = ReadDocumentFile(path);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, ENOENT);
  EXPECT_EQ(result.error.path, path);
  EXPECT_EQ(result.error.reason, systemErrorText(ENOENT));
  EXPECT_TRUE(result.document.text.isEmpty());
}

TEST_F(ReadDocumentFileTest, FolderIsRefused) {
  const ReadResult result = ReadDocumentFile(folder());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, EISDIR);
}

// /dev/zero never reaches an end, so it has to be refused by its kind rather than read.
TEST_F(ReadDocumentFileTest, DeviceIsRefused) {
  const ReadResult result = ReadDocumentFile(u"/dev/zero"_qs);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, kErrorNotRegularFile);
}

TEST_F(ReadDocumentFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
  const QString path = pathOf(u"fifo"_qs);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so the read runs on its own
  // thread where the wait can time out.
  auto reading = std::async(std::launch::async, [&] { return ReadDocumentFile(path); });
  // The future's destructor waits for the thread, so a stuck reader must be released before
  // returning. O_NONBLOCK keeps that releasing open from blocking in turn.
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the blocked reader go before failing.
    ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
    FAIL() << "reading a FIFO waited for a writer";
  }
  const ReadResult result = reading.get();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.code, kErrorNotRegularFile);
  EXPECT_EQ(result.error.reason, systemErrorText(kErrorNotRegularFile));
}

TEST(SystemErrorTextTest, CommonErrorsHaveTheirOwnJapaneseText) {
  const int codes[] = {kErrorNotRegularFile, ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EIO,
                       EROFS, EISDIR, ENOTDIR, ENAMETOOLONG, ELOOP, EEXIST, EBUSY, ETXTBSY,
                       EFBIG, EMFILE, ENFILE, ENXIO, EINVAL, ENOMEM, EXDEV};
  QSet<QString> texts;
  for (const int code : codes) {
    const QString text = systemErrorText(code);
    // The fallback text contains the error number, as the next test checks, so finding the number
    // means the code has no text of its own.
    EXPECT_FALSE(text.contains(QString::number(code))) << code << " falls back";
    texts.insert(text);
  }
  // The set merges equal texts, so its size matches only if no two codes share one.
  EXPECT_EQ(texts.size(), qsizetype(std::size(codes)));
}

TEST(SystemErrorTextTest, OtherErrorsFallBackToTheSystemTextAndNumber) {
  const QString text = systemErrorText(ENOTSOCK);
  EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOTSOCK)))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::number(ENOTSOCK))) << text.toStdString();
}

}  // namespace
}  // namespace koromi::document
