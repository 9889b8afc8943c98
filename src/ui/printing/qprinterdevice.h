#pragma once
// The printer device over the application's QPrinter. Millimetres map to the
// printer's dots through its resolution; the origin is the top-left corner of
// the page layout's paint rectangle, where QPainter puts it. A painter is
// opened at the first output and closed by EndDoc or KillDoc. A job for a
// print queue is painted into a spool file that only EndDoc hands to the
// queue; everything is measured on the printer itself all the same.

#include "printing/printerdevice.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <memory>
#include <optional>

class QPrinter;

namespace koromi::printing {

class PrintSpool;

class QPrinterDevice : public PrinterDevice {
 public:
  // lpProgram takes a finished queue job; tests put a stand-in there.
  explicit QPrinterDevice(QPrinter &printer, QString lpProgram = u"lp"_qs);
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

 private:
  double dotsPerMillimetre() const;
  QRectF paintRectInDots() const;
  const QFontMetricsF &metrics();
  void fontChanged();
  QPrinter &output();  // what the running job paints on
  void beginJobIfIdle();
  void checkPrinter();

  QPrinter &printer_;
  QString lpProgram_;
  std::unique_ptr<PrintSpool> spool_;  // of the running job on a queue
  QPainter painter_;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;  // of font_ on the printer, at metricsDpi_
  int metricsDpi_ = 0;
  bool painterHasFont_ = false;
  QString jobFile_;  // the file the running job writes, if it prints to one
  float x_ = 0;
  float y_ = 0;
  int drawWidth_ = 1;
};

}  // namespace koromi::printing
