/*
 * Lays out a text on a printer device one page per runSlice() call, until a call returns an
 * outcome. The first call measures the font and draws the frame of page 1; PrintBodyPage() then
 * places wrapped lines until the text or the wanted pages run out, and end() releases the job.
 * Between calls the state rests in pos_, intPageNo and the device's CurrentY, so nothing else may
 * move the device meanwhile. Cancelling and PrintFailure both end in KillDoc.
 */
#include "core/printing/printjob.h"

#include "core/printing/linebreaker.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <utility>

namespace koromi::printing {

namespace {

constexpr float kLeftMargin = 10;  // millimetres, also the room kept right of W
constexpr DeviceColour kBlack = 0;
constexpr int kRuleDots = 3;

// A 32-bit count from a computed double: the metrics of a device that gives
// absurd sizes cannot be laid out.
qint32 toMetric(double value) {
  // Tested before the cast, since converting a NaN or an out-of-range double to an integer is
  // undefined.
  if (!std::isfinite(value) || value < std::numeric_limits<qint32>::min() ||
      value > std::numeric_limits<qint32>::max())
    throw PrintFailure(QStringLiteral("プリンターの印刷範囲か文字の大きさが扱えない値です。"));
  return qint32(value);
}

// Nearest integer, halves to the even neighbour (the default rounding mode).
qint32 roundHalfEven(double value) { return toMetric(std::nearbyint(value)); }

float asDeviceFloat(qint64 millimetres) { return float(millimetres); }

}  // namespace

QString shortDateText(QDate date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

int progressBlocks(qsizetype total, qsizetype remaining) {
  if (total <= 0) return 0;
  // Rounds down, so the full count appears only when nothing remains.
  return int(std::floor(double(total - remaining) / double(total) * kProgressBlocks));
}

// The breaker keeps a view of request_.text, not a copy, so that text must stay unchanged for as
// long as the job runs.
PrintJob::PrintJob(PrinterDevice &device, PrintRequest request, PrintHooks hooks)
    : request_(std::move(request)),
      hooks_(std::move(hooks)),
      pages_(device, request_.pages),
      device_(pages_),
      breaker_(request_.text) {}

std::optional<PrintOutcome> PrintJob::runSlice() {
  try {
    // Read once per slice: a cancel set while a page is being laid out takes effect at the next
    // call.
    if (blnPrintCancel) {
      device_.KillDoc();
      return PrintOutcome{PrintOutcome::Cancelled, {}};
    }
    if (!begun_) begin();
    if (PrintBodyPage()) return std::nullopt;
    return end();
  } catch (const PrintFailure &failure) {
    device_.KillDoc();
    return PrintOutcome{PrintOutcome::Failed, QStringLiteral("印刷できませんでした。\n") + failure.reason()};
  }
}

PrintOutcome PrintJob::run() {
  for (;;)
    if (std::optional<PrintOutcome> outcome = runSlice()) return *outcome;
}

void PrintJob::begin() {
  begun_ = true;
  InitPrintMetrics();
  intPageNo = 1;
  PrintPageFrame();
  device_.setCurrentY(asDeviceFloat(4 * qint64(lngLineHeight)));
  pageOneOpen_ = true;
}

PrintOutcome PrintJob::end() {
  // With pages 5-7 chosen and a document of 3 pages, no page reached the printer. Throwing makes
  // runSlice() abandon the job and report the reason.
  if (intPageNo < request_.pages.first())
    throw PrintFailure(QStringLiteral("選んだ範囲の頁 (%1 頁から) はこの文書にありません。文書は %2 頁です。")
                           .arg(request_.pages.first())
                           .arg(intPageNo));
  device_.EndDoc();
  return {PrintOutcome::Printed, {}};
}

void PrintJob::InitPrintMetrics() {
  device_.setFontName(request_.fontName);
  device_.setFontSize(request_.fontSize);
  device_.setScaleMode(ScaleMode::Millimetres);
  // The scale mode has to be set first, so that the height is in millimetres. A height of 4 gives
  // a pitch of 5. A pitch of 0 is refused because the next step divides by it.
  lngLineHeight = roundHalfEven(double(device_.TextHeight(u"A")) * 1.25);
  if (lngLineHeight <= 0)
    throw PrintFailure(QStringLiteral("文字が小さすぎて行の間隔が 0 mm になります。"
                                      "文書のフォントを大きくしてください。"));
  // Only whole pitches count: a height of 287 at pitch 5 gives 57 lines and a page height of 285.
  lngPageLines = toMetric(std::floor(double(device_.ScaleHeight()) / lngLineHeight));
  lngPageHeight = toMetric(double(lngPageLines) * lngLineHeight);
  lngPrintWidth = roundHalfEven(double(device_.ScaleWidth()) - 10);
}

void PrintJob::PrintPageFrame() {
  // Held in 64 bits so that multiples of the pitch do not overflow.
  const qint64 p = lngLineHeight;
  const float headerY = asDeviceFloat(p);
  const float footerY = asDeviceFloat(qint64(lngPageLines - 1) * p);
  const float width = asDeviceFloat(lngPrintWidth);

  device_.setFontBold(true);
  device_.setFontItalic(true);
  device_.setDrawWidth(kRuleDots);

  device_.setCurrentX(kLeftMargin);
  device_.setCurrentY(headerY);
  device_.Print(currentCaption());
  printRightAligned(QString::number(intPageNo) + u'頁', headerY);
  device_.Line(kLeftMargin, asDeviceFloat(2 * p), width, asDeviceFloat(2 * p), kBlack);

  device_.setCurrentX(kLeftMargin);
  device_.setCurrentY(footerY);
  device_.Print(request_.applicationTitle);
  printRightAligned(currentDateText(), footerY);
  // With 57 lines at pitch 5 this is 280, the same height as the top of the footer text.
  const float footerRuleY = asDeviceFloat(qint64(lngPageHeight) - p);
  device_.Line(kLeftMargin, footerRuleY, width, footerRuleY, kBlack);

  // The body is measured and printed in the regular face, so both must be off before the first
  // line is fitted.
  device_.setFontBold(false);
  device_.setFontItalic(false);
}

void PrintJob::printRightAligned(const QString &text, float y) {
  device_.setCurrentX(float(double(lngPrintWidth) - double(device_.TextWidth(text))));
  // The Print before this moved CurrentY down a line; setting it again keeps both texts in one
  // row.
  device_.setCurrentY(y);
  device_.Print(text);
}

QString PrintJob::currentCaption() {
  if (hooks_.caption) {
    // When the hook gives nothing, the last caption it gave is used again.
    if (std::optional<QString> caption = hooks_.caption()) lastCaption_ = std::move(*caption);
  }
  return lastCaption_;
}

QString PrintJob::currentDateText() const {
  return hooks_.dateText ? hooks_.dateText() : shortDateText(QDate::currentDate());
}

bool PrintJob::PrintBodyPage() {
  const QStringView text = request_.text;
  const qint64 p = lngLineHeight;
  // With 57 lines at pitch 5 this is 265. A line begun there starts at 266.25 and, at a height of
  // 4, ends at 270.25, clear of the footer rule at 280.
  const double lastLineTop = double(qint64(lngPageLines - 4) * p);
  const auto fits = [this](QStringView line) {
    return !(device_.TextWidth(line) + kLeftMargin > float(lngPrintWidth));
  };
  // The first slice fills page 1; every later one opens a page and fills it.
  bool pageOpened = std::exchange(pageOneOpen_, false);
  while (pos_ < text.size()) {
    // CurrentY is the bottom of the previous line: the test comes before
    // each line, the first one of the job included.
    if (double(device_.CurrentY()) > lastLineTop) {
      // The page this slice filled is full. The next slice starts with pageOpened false, meets the
      // same test at once and opens the new page.
      if (pageOpened) return true;
      // Ends the layout after the last wanted page, even if text is left.
      if (lastPageDone()) return false;
      device_.NewPage();
      ++intPageNo;
      PrintPageFrame();
      device_.setCurrentY(asDeviceFloat(4 * p));
      // The line below is printed without testing the height again, so even a very short page
      // takes one line and the job moves on.
      pageOpened = true;
    }
    const LineBreak line = breaker_.next(pos_, fits);
    printBodyLine(text.sliced(pos_, line.length));
    pos_ += line.consumed;
    reportProgress(text.size() - pos_);
  }
  return false;
}

bool PrintJob::lastPageDone() const {
  // A last page of 0 means the range is open, so the text alone decides the end.
  return request_.pages.last() > 0 && intPageNo >= request_.pages.last();
}

// The next line goes a quarter pitch below the bottom of the last one.
void PrintJob::printBodyLine(QStringView line) {
  device_.setCurrentX(kLeftMargin);
  device_.setCurrentY(float(double(device_.CurrentY()) + lngLineHeight * 0.25));
  device_.Print(line);
}

// Only a change is reported: the box would show the same blocks again.
void PrintJob::reportProgress(qsizetype remaining) {
  const int blocks = progressBlocks(request_.text.size(), remaining);
  if (blocks == blocksShown_) return;
  blocksShown_ = blocks;
  if (hooks_.progress) hooks_.progress(blocks);
}

}  // namespace koromi::printing
