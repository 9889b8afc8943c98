// A PDF print whose system calls fail, each at its step: a write, the final
// flush to the disk, giving the unnamed file a name, putting it in place.
// Every failure ends the job with the system's reason and leaves nothing
// that looks printed; an earlier file of that name stays as it was.

#include "ui/printing/pdffile.h"
#include "ui/printing/qprinterdevice.h"
#include "core/document/textfile.h"
#include "core/printing/printjob.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

namespace koromi::printing {
namespace {

// Each value picks the one member of PdfFileCalls that failing() replaces; the others keep the
// system's call.
enum class Step { Write, Flush, Link, Rename };

// The system's calls, one of which fails with errnum from its `after`+1-th use.
PdfFileCalls failing(Step step, int errnum, int after = 0) {
  PdfFileCalls calls = PdfFileCalls::system();
  // The count sits behind a shared pointer because fails is copied into the replaced call, and
  // that call may be copied again with PdfFileCalls. Every copy then adds to the same count.
  auto uses = std::make_shared<int>(0);
  const auto fails = [=] {
    // With after = 5, the uses that find the count at 0 to 4 go through, and the sixth and all
    // later ones fail. The count keeps rising, so a retry fails too.
    if ((*uses)++ < after) return false;
    errno = errnum;
    return true;
  };
  switch (step) {
    case Step::Write:
      calls.write = [=](int fd, const void *bytes, size_t size) -> ssize_t {
        // A failing use never reaches the system: no byte is written, and the caller sees -1 with
        // errno set, as from a real failure.
        return fails() ? -1 : ::write(fd, bytes, size);
      };
      break;
    case Step::Flush: calls.fdatasync = [=](int fd) { return fails() ? -1 : ::fdatasync(fd); }; break;
    case Step::Link:
      calls.linkat = [=](int fromDir, const char *from, int toDir, const char *to, int flags) {
        return fails() ? -1 : ::linkat(fromDir, from, toDir, to, flags);
      };
      break;
    case Step::Rename:
      calls.rename = [=](const char *from, const char *to) { return fails() ? -1 : ::rename(from, to); };
      break;
  }
  return calls;
}

struct FailureCase {
  const char *name;
  Step step;
  int errnum;
  int after;  // uses that still succeed
  const char *says;
};

class FailingPrint : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target());
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  }
  QString target() const { return dir.filePath(u"印刷.pdf"_qs); }
  // Hidden and System are listed too, so a leftover with a dot name or a dangling link would also
  // show up.
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  PrintOutcome print() {
    const FailureCase &c = GetParam();
    QPrinterDevice device(printer, u"lp"_qs, failing(c.step, c.errnum, c.after));
    QString text;
    // LaterWrite fails only at the sixth write, so the text must be long enough for the PDF to
    // need that many; otherwise the print would succeed and the test would fail.
    for (int line = 1; line <= 200; ++line) text += u"本文の%1行目\r\n"_qs.arg(line);
    PrintJob job(device, {text, u"IPAGothic"_qs, 10.5f, u"ＫＯＲＯＭＩ"_qs},
                 {.caption = [] { return std::optional<QString>(u"/home/koromi/文書.txt"_qs); }});
    return job.run();
  }
  // The message must hold three parts: the fixed opening, the case's words for the stage that
  // failed, and the system's text for errnum. A reason lost or overwritten on the way up fails the
  // last check.
  void expectFailedWithReason(const PrintOutcome &outcome) {
    const FailureCase &c = GetParam();
    EXPECT_EQ(outcome.status, PrintOutcome::Failed);
    EXPECT_TRUE(outcome.message.startsWith(u"印刷できませんでした。"_qs)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(document::systemErrorText(c.errnum)))
        << outcome.message.toStdString();
  }

  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
};

TEST_P(FailingPrint, EndsTheJobWithTheReasonAndLeavesNoFile) {
  expectFailedWithReason(print());
  EXPECT_EQ(entries(), QStringList()) << entries().join(u' ').toStdString();
}

TEST_P(FailingPrint, LeavesAnEarlierFileOfThatNameAsItWas) {
  {
    // The inner block closes the file, so its bytes are on disk before the print begins.
    QFile earlier(target());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  expectFailedWithReason(print());
  EXPECT_EQ(entries(), QStringList{u"印刷.pdf"_qs});
  QFile earlier(target());
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), "earlier");
}

// Write and flush share one wording, link and rename another. Both tests expect Link and Rename to
// fail with or without an earlier file, so a print has to go through both calls each time.
INSTANTIATE_TEST_SUITE_P(
    EachStep, FailingPrint,
    ::testing::Values(FailureCase{"FirstWrite", Step::Write, EIO, 0, "書き終えられませんでした"},
                      FailureCase{"LaterWrite", Step::Write, ENOSPC, 5, "書き終えられませんでした"},
                      FailureCase{"FinalFlush", Step::Flush, EIO, 0, "書き終えられませんでした"},
                      FailureCase{"Link", Step::Link, EMLINK, 0, "に置けませんでした"},
                      FailureCase{"Rename", Step::Rename, EACCES, 0, "に置けませんでした"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(PdfFile, AFinishedPrintHasTheNameAloneAndTheUsersMode) {
  QTemporaryDir dir;
  const QString target = dir.filePath(u"out.pdf"_qs);
  std::unique_ptr<PdfFile> file = PdfFile::forTarget(target);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());  // unnamed meanwhile
  ASSERT_EQ(file->write("%PDF-1.4\n"), 9);
  file->finish();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.pdf"_qs});
  // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
  // makes the expected mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "%PDF-1.4\n");
}

TEST(PdfFile, PrintingAgainKeepsTheFilesModeAndPrintsThroughALink) {
  QTemporaryDir dir;
  const QString real = dir.filePath(u"real.pdf"_qs);
  const QString link = dir.filePath(u"link.pdf"_qs);
  {
    QFile earlier(real);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  }
  // Under a umask of 022 a new file would get 0644, so 0640 shows that the mode came from the
  // earlier file.
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  std::unique_ptr<PdfFile> file = PdfFile::forTarget(link);
  file->write("%PDF-1.4\n");
  file->finish();
  // A rename onto the link's own path would have replaced the link with a plain file. The size of
  // 9 below shows that the new bytes went to the file behind it, which was empty.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 9);
}

}  // namespace
}  // namespace koromi::printing
