#pragma once
// The printer device over the application's QPrinter. Millimetres map to the
// printer's dots through its resolution; the origin is the top-left corner of
// the page layout's paint rectangle, where QPainter puts it. Every job is a
// PDF laid out like the printer, painted from the first output on and closed
// by EndDoc or KillDoc: into the printer's output file, which takes its name
// only once the whole file is on the disk, or into a spool file for the
// printer's queue, which EndDoc leaves to the caller to hand over.
// Everything is measured on the printer itself.

#include "core/printing/printerdevice.h"
#include "ui/printing/pdffile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <optional>

class QPrinter;

namespace koromi::printing {

class PrintSpool;

class QPrinterDevice : public PrinterDevice {
 public:
  // lpProgram takes a finished queue job; tests put a stand-in there, and
  // calls that fail.
  explicit QPrinterDevice(QPrinter &printer, QString lpProgram = u"lp"_qs,
                          PdfFileCalls calls = PdfFileCalls::system());
  ~QPrinterDevice() override;  // abandons a job left open

  QPrinterDevice(const QPrinterDevice &) = delete;
  QPrinterDevice &operator=(const QPrinterDevice &) = delete;

  void setFontName(const QString &face) override;
  void setFontSize(float points) override;
  void setFontBold(bool bold) override;
  void setFontItalic(bool italic) override;
  void setScaleMode(ScaleMode) override {}  // millimetres are its only scale
  float ScaleWidth() override;
  float ScaleHeight() override;
  float TextWidth(QStringView text) override;
  float TextHeight(QStringView text) override;
  float CurrentX() override { return x_; }
  float CurrentY() override { return y_; }
  void setCurrentX(float x) override { x_ = x; }
  void setCurrentY(float y) override { y_ = y; }
  void setDrawWidth(int dots) override { drawWidth_ = dots; }
  void Print(QStringView text) override;
  void Line(float x1, float y1, float x2, float y2, DeviceColour colour) override;
  void NewPage() override;
  void EndDoc() override;
  void KillDoc() noexcept override;

  // The spool of a job for a queue that EndDoc has finished, to hand over.
  std::unique_ptr<PrintSpool> takeFinishedSpool();

 private:
  double dotsPerMillimetre() const;
  QRectF paintRectInDots() const;
  const QFontMetricsF &metrics();
  void fontChanged();
  PdfFile &openOutputFile();
  void beginJobIfIdle();
  void endOutput() noexcept;

  QPrinter &printer_;
  QString lpProgram_;
  PdfFileCalls calls_;
  std::unique_ptr<PrintSpool> spool_;      // of the running job on a queue
  std::unique_ptr<PrintSpool> finished_;   // of the last job on a queue
  std::unique_ptr<PdfFile> outputFile_;    // of the running job into a file
  std::unique_ptr<QPdfWriter> pdf_;        // of the running job
  QPainter painter_;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;  // of font_ on the printer, at metricsDpi_
  int metricsDpi_ = 0;
  bool painterHasFont_ = false;
  float x_ = 0;
  float y_ = 0;
  int drawWidth_ = 1;
};

}  // namespace koromi::printing
