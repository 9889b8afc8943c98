#include "ui/printing/qprinterdevice.h"

#include "ui/app/appconstants.h"
#include "ui/printing/printspool.h"

#include <QDir>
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

QPrinterDevice::QPrinterDevice(QPrinter &printer, QString lpProgram, PdfFileCalls calls)
    : printer_(printer), lpProgram_(std::move(lpProgram)), calls_(std::move(calls)) {
  // Text of scripts that need no shaping (Japanese, Latin) is measured and
  // drawn glyph by glyph from the font's character map, a third faster than
  // shaping every line twice; scripts that need shaping are still shaped.
  // Measuring and drawing use the same font, so lines fit as measured.
  font_.setStyleStrategy(QFont::PreferNoShaping);
}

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
  y_ += TextHeight(text);
}

void QPrinterDevice::Line(float x1, float y1, float x2, float y2, DeviceColour colour) {
  beginJobIfIdle();
  const double dots = dotsPerMillimetre();
  painter_.setPen(QPen(colourOf(colour), drawWidth_, Qt::SolidLine, Qt::FlatCap));
  painter_.drawLine(QPointF(x1 * dots, y1 * dots), QPointF(x2 * dots, y2 * dots));
}

void QPrinterDevice::NewPage() {
  beginJobIfIdle();
  if (!pdf_->newPage())
    throw PrintFailure(QStringLiteral("プリンターが次のページに進めませんでした。"));
  x_ = 0;
  y_ = 0;
}

// The job is done only when the painter ended cleanly and every byte of the
// file reached the disk (and, for a file, it took its name): a full disk or
// a failing device fails the job, and what was written of it is removed.
void QPrinterDevice::EndDoc() {
  if (!painter_.isActive()) return;
  const bool ended = painter_.end();
  pdf_.reset();
  try {
    if (!ended) throw PrintFailure(QStringLiteral("印刷データを書き終えられませんでした。"));
    (outputFile_ ? *outputFile_ : spool_->file()).finish();
  } catch (const PrintFailure &) {
    KillDoc();
    throw;
  }
  outputFile_.reset();
  finished_ = std::move(spool_);
}

std::unique_ptr<PrintSpool> QPrinterDevice::takeFinishedSpool() { return std::move(finished_); }

// The PDF engine cannot abort: ending the painter completes the output. A
// job is abandoned by throwing away the file it was writing.
void QPrinterDevice::KillDoc() noexcept {
  if (painter_.isActive()) painter_.end();
  pdf_.reset();
  outputFile_.reset();
  spool_.reset();
}

PdfFile &QPrinterDevice::openOutputFile() {
  if (printsToQueue(printer_)) {
    spool_ = std::make_unique<PrintSpool>(QueueOrder::of(printer_, app::APP_TITLE), lpProgram_, calls_);
    return spool_->file();
  }
  if (printer_.outputFileName().isEmpty())
    throw PrintFailure(QStringLiteral("印刷先のプリンターが選ばれていません。"));
  outputFile_ = PdfFile::forTarget(printer_.outputFileName(), calls_);
  return *outputFile_;
}

void QPrinterDevice::beginJobIfIdle() {
  if (painter_.isActive()) return;
  finished_.reset();
  PdfFile &file = openOutputFile();
  pdf_ = std::make_unique<QPdfWriter>(&file);
  pdf_->setResolution(printer_.resolution());
  pdf_->setPageLayout(printer_.pageLayout());
  pdf_->setTitle(printer_.docName());
  pdf_->setCreator(app::APP_TITLE);
  if (!painter_.begin(pdf_.get())) {
    KillDoc();
    throw PrintFailure(QStringLiteral("プリンターで印刷を始められませんでした。"));
  }
  painterHasFont_ = false;
}

}  // namespace koromi::printing
