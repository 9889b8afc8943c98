// The folder search and Find in the opened document agree on files of every
// form: a file matches exactly when its text, as opening reads it, holds the
// search string.

#include "core/findopen/filescan.h"

#include "bytefolder.h"
#include "core/document/textfile.h"
#include "core/search/compare.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace koromi::findopen {
namespace {

QByteArray encodedAs(const QString &text, const char *charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray in = text.toUtf8(), out(4 * in.size() + 16, '\0');
  char *src = in.data(), *dst = out.data();
  size_t srcLeft = size_t(in.size()), dstLeft = size_t(out.size());
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1);
  iconv_close(cd);
  return ok ? out.left(out.size() - qsizetype(dstLeft)) : QByteArray();
}

TEST(FormsAgree, FolderSearchFindsWhatFindFindsInEveryForm) {
  const QString text = u"都市ガスの料金は Tariff 2024 で決まる。\nｶﾞｽ会社とＡＢＣ電力、が゛ではない。\n"
                       "Tomáš Novák wrote the README.\n"_qs;
  const char *charsets[] = {"UTF-8", "CP932", "EUC-JP-MS", "ISO-2022-JP", "UTF-16", "UTF-32"};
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
  EXPECT_GT(matched, 40);
}

}  // namespace
}  // namespace koromi::findopen
