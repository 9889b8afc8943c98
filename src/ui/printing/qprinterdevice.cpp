#include "printing/qprinterdevice.h"

#include "app/appconstants.h"
#include "printing/printspool.h"

#include <QFile>
#include <QPen>
#include <QPrinter>

namespace koromi::printing {

namespace {

constexpr double kMillimetresPerInch = 25.4;

QColor colourOf(DeviceColour colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

}  // namespace

QPrinterDevice::QPrinterDevice(QPrinter &printer, QString lpProgram)
    : printer_(printer), lpProgram_(std::move(lpProgram)) {}

QPrinterDevice::~QPrinterDevice() { KillDoc(); }

double QPrinterDevice::dotsPerMillimetre() const {
  return printer_.resolution() / kMillimetresPerInch;
}

QRectF QPrinterDevice::paintRectInDots() const { return printer_.pageRect(QPrinter::DevicePixel); }

const QFontMetricsF &QPrinterDevice::metrics() {
  const int dpi = printer_.resolution();
  if (!metrics_ || metricsDpi_ != dpi) {
    metrics_.emplace(font_, &printer_);
    metricsDpi_ = dpi;
  }
  return *metrics_;
}

void QPrinterDevice::fontChanged() {
  metrics_.reset();
  painterHasFont_ = false;
}

void QPrinterDevice::setFontName(const QString &face) {
  font_.setFamily(face);
  fontChanged();
}

void QPrinterDevice::setFontSize(float points) {
  if (!(points > 0))
    throw PrintFailure(QStringLiteral("文字の大きさ %1 ポイントでは印刷できません。").arg(points));
  font_.setPointSizeF(points);
  fontChanged();
}

void QPrinterDevice::setFontBold(bool bold) {
  font_.setBold(bold);
  fontChanged();
}

void QPrinterDevice::setFontItalic(bool italic) {
  font_.setItalic(italic);
  fontChanged();
}

float QPrinterDevice::ScaleWidth() { return float(paintRectInDots().width() / dotsPerMillimetre()); }

float QPrinterDevice::ScaleHeight() {
  return float(paintRectInDots().height() / dotsPerMillimetre());
}

float QPrinterDevice::TextWidth(QStringView text) {
  return float(metrics().horizontalAdvance(text.toString()) / dotsPerMillimetre());
}

float QPrinterDevice::TextHeight(QStringView) {
  return float(metrics().height() / dotsPerMillimetre());
}

void QPrinterDevice::Print(QStringView text) {
  beginJobIfIdle();
  if (!painterHasFont_) {
    painter_.setFont(font_);
    painterHasFont_ = true;
  }
  const double dots = dotsPerMillimetre();
  // QPainter places text by its baseline; the device by its top.
  painter_.drawText(QPointF(x_ * dots, y_ * dots + metrics().ascent()), text.toString());
  checkPrinter();
  y_ += TextHeight(text);
}

void QPrinterDevice::Line(float x1, float y1, float x2, float y2, DeviceColour colour) {
  beginJobIfIdle();
  const double dots = dotsPerMillimetre();
  painter_.setPen(QPen(colourOf(colour), drawWidth_, Qt::SolidLine, Qt::FlatCap));
  painter_.drawLine(QPointF(x1 * dots, y1 * dots), QPointF(x2 * dots, y2 * dots));
  checkPrinter();
}

void QPrinterDevice::NewPage() {
  beginJobIfIdle();
  if (!output().newPage())
    throw PrintFailure(QStringLiteral("プリンターが次のページに進めませんでした。"));
  x_ = 0;
  y_ = 0;
}

void QPrinterDevice::EndDoc() {
  if (!painter_.isActive()) return;
  const std::unique_ptr<PrintSpool> spool = std::move(spool_);  // gone on every way out
  const bool ended = painter_.end();
  const QPrinter &written = spool ? spool->pdf() : printer_;
  if (!ended || written.printerState() == QPrinter::Error)
    throw PrintFailure(QStringLiteral("印刷データをプリンターへ送り終えられませんでした。"));
  if (spool) spool->submit();
}

// Qt's PDF and CUPS engines cannot abort: ending the painter completes the
// output. A job is therefore abandoned by removing the file it was writing,
// its spool file when it was meant for a queue.
void QPrinterDevice::KillDoc() noexcept {
  if (!painter_.isActive()) return;
  if (spool_) {
    painter_.end();
    spool_.reset();
    return;
  }
  const bool aborted = printer_.abort();
  painter_.end();
  if (!aborted && !jobFile_.isEmpty()) QFile::remove(jobFile_);
}

QPrinter &QPrinterDevice::output() { return spool_ ? spool_->pdf() : printer_; }

void QPrinterDevice::beginJobIfIdle() {
  if (painter_.isActive()) return;
  if (printsToQueue(printer_))
    spool_ = std::make_unique<PrintSpool>(printer_, QueueOrder::of(printer_, app::APP_TITLE),
                                          lpProgram_);
  if (!painter_.begin(&output())) {
    spool_.reset();
    throw PrintFailure(QStringLiteral("プリンターで印刷を始められませんでした。"));
  }
  painterHasFont_ = false;
  jobFile_ = printer_.outputFileName();
}

void QPrinterDevice::checkPrinter() {
  if (output().printerState() == QPrinter::Error)
    throw PrintFailure(QStringLiteral("プリンターがエラーを知らせました。"));
}

}  // namespace koromi::printing
