/*
 * Drives QPrinterDevice against a real QPrinter that writes PDF into a temporary folder. The first
 * tests use the device directly, to check its units, its text measures and the moment a job
 * begins. The rest put a PrintJob on top and run it to the end or slice by slice, then look at the
 * outcome and at what is left in the folder. A finished job must leave a readable PDF; a cancelled
 * or failed one must leave the folder as it was.
 */
#include "ui/printing/qprinterdevice.h"
#include "core/printing/printjob.h"
#include "poppler.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace koromi::printing {
namespace {

using test::poppler;

const QString kCaption = u"/home/koromi/文書.txt"_qs;

// A PDF printer on A4 with 10 mm margins all round: 190 x 277 mm to print on.
struct PdfPrinter {
  // Declared before printer, so the folder is there when the constructor builds the output path
  // and is removed only after the printer is gone.
  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};

  explicit PdfPrinter(const QString &name = u"out.pdf"_qs) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(name));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  }
  QString path(const QString &name) const { return dir.filePath(name); }
};

PrintRequest requestFor(const QString &text) {
  return {text, u"IPAGothic"_qs, 10.5f, u"ＫＯＲＯＭＩ"_qs};
}

PrintHooks captionHooks() {
  return {.caption = [] { return std::optional<QString>(kCaption); }};
}

TEST(QPrinterDevice, MeasuresTheLayoutsPaintRectangleInMillimetres) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  device.setScaleMode(ScaleMode::Millimetres);
  // Qt rounds the margins to whole points (0.35 mm).
  EXPECT_NEAR(device.ScaleWidth(), 190, 0.4);
  // For example, 10 mm is 28.35 points; rounded to 28 it is 9.88 mm, so two margins add about 0.24
  // mm to the printable length, within the 0.4 allowed.
  EXPECT_NEAR(device.ScaleHeight(), 277, 0.4);
}

TEST(QPrinterDevice, MeasuresTextInTheFontAndMovesDownOneLinePerPrint) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  device.setFontName(u"IPAGothic"_qs);
  device.setFontSize(10);
  const float height10 = device.TextHeight(u"A");
  const float wide = device.TextWidth(u"あ");
  EXPECT_NEAR(device.TextWidth(u"ああああ"), 4 * wide, 0.01);
  // At 10 points that is 3.53 mm. No scale mode is set in this test, so the device has to start
  // out in millimetres.
  EXPECT_NEAR(wide, 10 * 25.4 / 72, 0.1);  // a full-width glyph is one em
  device.setFontSize(20);
  EXPECT_NEAR(device.TextHeight(u"A"), 2 * height10, 0.02 * height10);

  device.setCurrentX(10);
  device.setCurrentY(30);
  // Even an empty text ends its line, so the position moves down by one line height of the current
  // 20-point font.
  device.Print(u"");
  EXPECT_FLOAT_EQ(device.CurrentY(), 30 + device.TextHeight(u"A"));
  // Print has begun a job; only the position mattered, so the job is dropped instead of finished.
  device.KillDoc();
}

TEST(QPrinterDevice, BeginsTheJobOnlyAtTheFirstOutput) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  device.setFontName(u"IPAGothic"_qs);
  // Measuring needs the printer's metrics but must not start a job, or merely laying out a text
  // would already produce output.
  device.TextWidth(u"measure only");
  EXPECT_FALSE(QFile::exists(pdf.path(u"out.pdf"_qs)));
  device.Print(u"text");
  device.EndDoc();
  EXPECT_TRUE(QFile::exists(pdf.path(u"out.pdf"_qs)));
}

TEST(QPrinterDevice, PrintsATwoPageDocumentToPdf) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  QString text;
  for (int line = 1; line <= 60; ++line) text += u"本文の%1行目\r\n"_qs.arg(line);
  PrintJob job(device, requestFor(text), captionHooks());
  ASSERT_EQ(job.run().status, PrintOutcome::Printed);
  EXPECT_EQ(job.intPageNo, 2);

  const QString file = pdf.path(u"out.pdf"_qs);
  const std::optional<QString> info = poppler(u"pdfinfo"_qs, {file});
  const std::optional<QString> words = poppler(u"pdftotext"_qs, {file, u"-"_qs});
  if (!info || !words) GTEST_SKIP() << "poppler-utils absent";
  EXPECT_TRUE(info->contains(QRegularExpression(u"Pages:\\s+2\\n"_qs))) << info->toStdString();
  // The caption, both page numbers and the first and last body lines are looked for, so a lost
  // page or a cut-off end would show.
  for (const QString &expected : {kCaption, u"1頁"_qs, u"2頁"_qs, u"ＫＯＲＯＭＩ"_qs,
                                  shortDateText(QDate::currentDate()), u"本文の1行目"_qs,
                                  u"本文の60行目"_qs})
    EXPECT_TRUE(words->contains(expected)) << expected.toStdString();
}

TEST(QPrinterDevice, PrinterThatCannotStartEndsTheJobWithAMessage) {
  PdfPrinter pdf;
  // The folder in this path does not exist, so the output cannot be opened. The failure has to
  // come back as an outcome with a message.
  pdf.printer.setOutputFileName(pdf.path(u"no such folder/out.pdf"_qs));
  QPrinterDevice device(pdf.printer);
  PrintJob job(device, requestFor(u"text"_qs), captionHooks());
  const PrintOutcome outcome = job.run();
  EXPECT_EQ(outcome.status, PrintOutcome::Failed);
  EXPECT_TRUE(outcome.message.contains(u"印刷を始められません"_qs)) << outcome.message.toStdString();
}

TEST(QPrinterDevice, CancelledJobLeavesNoFile) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  PrintJob job(device, requestFor(u"行\r\n"_qs.repeated(100)), captionHooks());
  ASSERT_FALSE(job.runSlice());
  ASSERT_FALSE(job.runSlice());
  // Two unfinished slices have brought the job to page 2. The page number checked after the cancel
  // is still 2, so the slice that saw the flag began no third page.
  job.blnPrintCancel = true;
  ASSERT_EQ(job.runSlice()->status, PrintOutcome::Cancelled);
  EXPECT_EQ(job.intPageNo, 2);
  EXPECT_TRUE(QDir(pdf.dir.path()).isEmpty());
}

// A disk that fills up while the PDF is written: the process may write no
// file past 16 KiB for the while. The job fails, says why, and leaves no
// file, not even an empty one.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Left at its default, this signal would end the whole test process.
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(QPrinterDevice, AFullDiskFailsTheJobAndLeavesNoFile) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  // The text has to be long enough for its PDF to pass 16384 bytes, or the limit would never be
  // met and the job would succeed.
  PrintJob job(device, requestFor(u"全角の行です\r\n"_qs.repeated(2000)), captionHooks());
  PrintOutcome outcome;
  {
    // The limit holds for the whole process, so the block lifts it before the checks run and
    // before anything else has to write a file.
    FileSizeLimit full(16 * 1024);
    outcome = job.run();
  }
  EXPECT_EQ(outcome.status, PrintOutcome::Failed);
  EXPECT_TRUE(outcome.message.contains(u"書き終えられませんでした"_qs)) << outcome.message.toStdString();
  EXPECT_TRUE(QDir(pdf.dir.path()).isEmpty()) << QDir(pdf.dir.path()).entryList().join(u' ').toStdString();
}

TEST(QPrinterDevice, AFailedJobLeavesAnEarlierFileOfThatNameAlone) {
  PdfPrinter pdf;
  const QString file = pdf.path(u"out.pdf"_qs);
  {
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  QPrinterDevice device(pdf.printer);
  PrintJob job(device, requestFor(u"行\r\n"_qs.repeated(100)), captionHooks());
  ASSERT_FALSE(job.runSlice());
  // The job is stopped after it has already produced output, which must not have touched the file
  // under the final name.
  job.blnPrintCancel = true;
  ASSERT_EQ(job.runSlice()->status, PrintOutcome::Cancelled);
  QFile earlier(file);
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), "earlier");
  // The earlier file has to be the one entry listed, so a partial PDF left beside it under another
  // visible name would fail here.
  EXPECT_EQ(QDir(pdf.dir.path()).entryList(QDir::Files), QStringList{u"out.pdf"_qs});
}

}  // namespace
}  // namespace koromi::printing
