#include "printing/qprinterdevice.h"
#include "printing/printjob.h"
#include "poppler.h"

#include <gtest/gtest.h>

#include <QFile>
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
  EXPECT_NEAR(wide, 10 * 25.4 / 72, 0.1);  // a full-width glyph is one em
  device.setFontSize(20);
  EXPECT_NEAR(device.TextHeight(u"A"), 2 * height10, 0.02 * height10);

  device.setCurrentX(10);
  device.setCurrentY(30);
  device.Print(u"");
  EXPECT_FLOAT_EQ(device.CurrentY(), 30 + device.TextHeight(u"A"));
  device.KillDoc();
}

TEST(QPrinterDevice, BeginsTheJobOnlyAtTheFirstOutput) {
  PdfPrinter pdf;
  QPrinterDevice device(pdf.printer);
  device.setFontName(u"IPAGothic"_qs);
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
  for (const QString &expected : {kCaption, u"1頁"_qs, u"2頁"_qs, u"ＫＯＲＯＭＩ"_qs,
                                  shortDateText(QDate::currentDate()), u"本文の1行目"_qs,
                                  u"本文の60行目"_qs})
    EXPECT_TRUE(words->contains(expected)) << expected.toStdString();
}

TEST(QPrinterDevice, PrinterThatCannotStartEndsTheJobWithAMessage) {
  PdfPrinter pdf;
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
  PrintHooks hooks = captionHooks();
  PrintJob *running = nullptr;
  int lines = 0;
  hooks.yield = [&] {
    if (++lines == 70) running->blnPrintCancel = true;
  };
  PrintJob job(device, requestFor(u"行\r\n"_qs.repeated(100)), hooks);
  running = &job;
  ASSERT_EQ(job.run().status, PrintOutcome::Cancelled);
  EXPECT_EQ(job.intPageNo, 2);
  EXPECT_FALSE(QFile::exists(pdf.path(u"out.pdf"_qs)));
}

}  // namespace
}  // namespace koromi::printing
