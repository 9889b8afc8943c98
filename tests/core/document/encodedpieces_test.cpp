#include "core/document/encodedpieces.h"

#include "file_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace koromi::document {
namespace {

using test::FileTest;
using test::entryNames;
using test::readBytes;
using test::writeBytes;

QByteArray allPieces(EncodedPieces &pieces, int *count = nullptr) {
  QByteArray bytes;
  QByteArray piece;
  int n = 0;
  while (pieces.next(piece)) bytes += piece, ++n;
  if (count) *count = n;
  return bytes;
}

// A text of several pieces: Japanese lines, a character kept in its second
// CP932 form, lone LFs, and issues near the end of a piece and at the end.
struct LongText {
  QString text;
  std::vector<cp932::AltForm> forms;

  LongText(QStringView lastLine, bool unmappable) {
    const QString line = QStringLiteral("日本語の行です。ＡＢＣ abc ～－¬\r\n");
    while (text.size() < 3'300'000) {
      if (text.size() % 7 == 0) text += u"a lone LF\n"_qs;
      text += line;
    }
    // ¬ (U+FFE2) read from its NEC form 0x81CA or the IBM form 0xEEF9
    const qsizetype notSign = text.lastIndexOf(u'¬');
    forms.push_back({notSign, 0xEEF9});
    forms.push_back({text.indexOf(u'¬'), 0xEEF9});
    if (unmappable) {
      text.insert((qsizetype(1) << 20) - 3, u"\U0001F600"_qs);  // across no piece end
      text.insert(2 * (qsizetype(1) << 20) + 5, u"𠀋"_qs);
    }
    text += lastLine;
  }
};

struct Case {
  const char *name;
  TextForm form;
  LineBreak lineBreak;
  const char16_t *lastLine;  // without or with its line break
  bool unmappable;
};

class EncodedPiecesTest : public ::testing::TestWithParam<Case> {};

// The pieces together are what encoding the whole text gives, with the same
// issues; stopped at the first issue, they still count every issue.
TEST_P(EncodedPiecesTest, PiecesAreTheWholeEncoding) {
  const Case &c = GetParam();
  const LongText long_(c.lastLine, c.unmappable);
  const FileFormat format{c.form, c.lineBreak};
  const cp932::EncodeResult whole = encodeDocumentText(long_.text, format, long_.forms);

  EncodedPieces allowed(long_.text, format, long_.forms, true);
  int count = 0;
  EXPECT_EQ(allPieces(allowed, &count), whole.bytes);
  const bool lineByLine = c.form != TextForm::Utf16Le && c.form != TextForm::Iso2022Jp;
  if (lineByLine) EXPECT_GT(count, 2);
  else EXPECT_EQ(count, 1);
  EXPECT_FALSE(allowed.stopped());

  EncodedPieces asking(long_.text, format, long_.forms, false);
  const QByteArray beforeStop = allPieces(asking);
  EXPECT_EQ(asking.stopped(), whole.unmappableCount > 0);
  EXPECT_TRUE(whole.bytes.startsWith(beforeStop));
  for (const EncodedPieces *pieces : {&allowed, &asking}) {
    EXPECT_EQ(pieces->issues().unmappableCount, whole.unmappableCount);
    EXPECT_EQ(pieces->issues().firstUnmappablePos, whole.firstUnmappablePos);
    EXPECT_EQ(pieces->issues().firstUnmappable, whole.firstUnmappable);
    EXPECT_EQ(pieces->issues().joiningCount, whole.joiningCount);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EncodedPiecesTest,
    ::testing::Values(Case{"Cp932CrLf", TextForm::Cp932, LineBreak::CrLf, u"最後の行", false},
                      Case{"Cp932Unmappable", TextForm::Cp932, LineBreak::CrLf, u"最後\r\n", true},
                      Case{"Cp932Lf", TextForm::Cp932, LineBreak::Lf, u"最後の行", false},
                      Case{"EucJp", TextForm::EucJp, LineBreak::CrLf, u"最後の行", true},
                      Case{"Utf8Bom", TextForm::Utf8Bom, LineBreak::CrLf, u"最後の行", false},
                      Case{"Utf8", TextForm::Utf8, LineBreak::Lf, u"最後\n", false},
                      Case{"Utf16", TextForm::Utf16Le, LineBreak::CrLf, u"最後の行", false},
                      Case{"Iso2022", TextForm::Iso2022Jp, LineBreak::CrLf, u"最後", true}),
    [](const auto &info) { return std::string(info.param.name); });

class PiecesWriteTest : public FileTest {
 protected:
  // A second hard link, b.txt: the file is then written in place.
  void linkBeside(const QString &path) {
    ASSERT_EQ(::link(test::local(path).constData(), test::local(pathOf(u"b.txt"_qs)).constData()), 0);
  }
};

// Written while encoding or in place (a second hard link), the file holds
// the whole encoding and its stamp is that of the bytes.
TEST_F(PiecesWriteTest, WritesWhatEncodingGives) {
  const LongText long_(u"最後", false);
  const cp932::EncodeResult whole = encodeDocumentText(long_.text, {}, long_.forms);
  for (const bool linked : {false, true}) {
    const QString path = pathOf(u"a.txt"_qs);
    writeBytes(path, "old");
    if (linked) linkBeside(path);
    EncodedPieces pieces(long_.text, {}, long_.forms, true);
    const WriteResult written = writeFileSafely(path, pieces);
    ASSERT_TRUE(written.ok) << written.error.reason.toStdString();
    EXPECT_EQ(readBytes(path), whole.bytes);
    EXPECT_EQ(written.stamp.size, whole.bytes.size());
    EXPECT_EQ(written.stamp.hash, hashOfBytes(whole.bytes));
    EXPECT_TRUE(fileStillMatches(path, written.stamp));
  }
  EXPECT_EQ(readBytes(pathOf(u"b.txt"_qs)), whole.bytes);
}

// Pieces that stop at an issue leave the old file as it was, and nothing
// beside it, on both paths.
TEST_F(PiecesWriteTest, StoppedPiecesChangeNothing) {
  const LongText long_(u"最後", true);
  const QString path = pathOf(u"a.txt"_qs);
  for (const bool linked : {false, true}) {
    writeBytes(path, "old");
    if (linked) linkBeside(path);
    const QStringList before = entryNames(folder());
    EncodedPieces pieces(long_.text, {}, long_.forms, false);
    const WriteResult written = writeFileSafely(path, pieces);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(pieces.stopped());
    EXPECT_EQ(pieces.issues().unmappableCount, 2);
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(entryNames(folder()), before);
  }
}

}  // namespace
}  // namespace koromi::document
