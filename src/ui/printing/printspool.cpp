/*
 * Translates a printer's settings into lp arguments and runs lp in the background on a finished
 * temporary PDF. submit() starts lp and a one-minute timer; lpFinished(), lpError() or the timeout
 * then reports through handedOver, with an empty text for success. abandon() cuts lp's signals
 * before killing it, so the kill is not reported as a crash. The file lives as long as the spool.
 */
#include "ui/printing/printspool.h"

#include "core/printing/printerdevice.h"

#include <QDir>
#include <QPageSize>

namespace koromi::printing {

namespace {

// lp only copies the file to the scheduler; a minute means it is stuck.
constexpr int kLpTimeoutMs = 60'000;

QString sidesFor(QPrinter::DuplexMode duplex, QPageLayout::Orientation orientation) {
  switch (duplex) {
    case QPrinter::DuplexNone:
      return u"one-sided"_qs;
    case QPrinter::DuplexLongSide:
      return u"two-sided-long-edge"_qs;
    case QPrinter::DuplexShortSide:
      return u"two-sided-short-edge"_qs;
    case QPrinter::DuplexAuto:
      // The binding edge follows the sheet's long side as it is read.
      return orientation == QPageLayout::Landscape ? u"two-sided-short-edge"_qs
                                                   : u"two-sided-long-edge"_qs;
  }
  return u"one-sided"_qs;
}

}  // namespace

bool printsToQueue(const QPrinter &printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

// Copies the settings, so that changes made to the printer while the job is painted do not reach
// lp. A custom paper size has no name to pass, and lpArguments() then leaves media out.
QueueOrder QueueOrder::of(const QPrinter &printer, const QString &fallbackTitle) {
  const QPageSize size = printer.pageLayout().pageSize();
  return {
      .queue = printer.printerName(),
      .copies = printer.copyCount(),
      .duplex = printer.duplex(),
      .orientation = printer.pageLayout().orientation(),
      .collate = printer.collateCopies(),
      .media = size.id() == QPageSize::Custom ? QString() : size.key(),
      .title = printer.docName().isEmpty() ? fallbackTitle : printer.docName(),
  };
}

// Two collated copies on A4, bound on the long edge, for a queue named office become -d office -n
// 2 -o sides=two-sided-long-edge -o collate=true -o media=A4, then -t, the title, -- and the file.
// The -- keeps a file name from being read as an option.
QStringList lpArguments(const QueueOrder &order, const QString &file) {
  QStringList arguments{u"-d"_qs, order.queue, u"-n"_qs, QString::number(order.copies)};
  arguments << u"-o"_qs << u"sides="_qs + sidesFor(order.duplex, order.orientation);
  if (order.collate && order.copies > 1) arguments << u"-o"_qs << u"collate=true"_qs;
  if (!order.media.isEmpty()) arguments << u"-o"_qs << u"media="_qs + order.media;
  arguments << u"-t"_qs << order.title << u"--"_qs << file;
  return arguments;
}

PrintSpool::PrintSpool(QueueOrder order, QString lpProgram, PdfFileCalls calls)
    : order_(std::move(order)),
      lpProgram_(std::move(lpProgram)),
      file_(PdfFile::spoolIn(QDir::tempPath(), std::move(calls))) {
  // An empty input, so that lp cannot sit waiting for one.
  lp_.setStandardInputFile(QProcess::nullDevice());
  connect(&lp_, &QProcess::finished, this, &PrintSpool::lpFinished);
  connect(&lp_, &QProcess::errorOccurred, this, &PrintSpool::lpError);
  patience_.setSingleShot(true);
  patience_.setInterval(kLpTimeoutMs);
  connect(&patience_, &QTimer::timeout, this, [this] {
    // Comes before fail(), whose receiver may let go of the spool: lp is to be stopped and its
    // signals cut by then, so that only the timeout is reported.
    abandon();
    fail(QStringLiteral("%1 が %2 秒たっても終わりませんでした。").arg(lpProgram_).arg(kLpTimeoutMs / 1000));
  });
}

// This body runs before file_ is destroyed, so the PDF still exists while lp reads it. Signals are
// cut first, so that no slot runs on a spool being destroyed. It blocks for up to a minute, then
// kills lp.
PrintSpool::~PrintSpool() {
  if (lp_.state() == QProcess::NotRunning) return;
  lp_.disconnect(this);
  if (!lp_.waitForFinished(kLpTimeoutMs)) abandon();
}

void PrintSpool::submit() {
  lp_.start(lpProgram_, lpArguments(order_, file_->fileName()));
  patience_.start();
}

void PrintSpool::abandon() {
  patience_.stop();
  lp_.disconnect(this);
  lp_.kill();
  lp_.waitForFinished();
}

void PrintSpool::lpFinished(int exitCode, QProcess::ExitStatus status) {
  patience_.stop();
  if (status == QProcess::NormalExit && exitCode == 0) {
    emit handedOver({});
    return;
  }
  const QString said = QString::fromLocal8Bit(lp_.readAllStandardError()).trimmed();
  const QString how = status == QProcess::NormalExit
                          ? QStringLiteral("%1 が終了コード %2 で終わりました。").arg(lpProgram_).arg(exitCode)
                          : QStringLiteral("%1 が異常終了しました。").arg(lpProgram_);
  fail(said.isEmpty() ? how : how + u'\n' + said);
}

// A crash also ends in finished; only a program that never started is
// told here alone.
void PrintSpool::lpError(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart) return;
  patience_.stop();
  fail(QStringLiteral("印刷を受け付けるプログラム %1 を起動できませんでした。").arg(lpProgram_));
}

void PrintSpool::fail(const QString &detail) {
  emit handedOver(QStringLiteral("印刷データをプリンター %1 へ送れませんでした。\n%2").arg(order_.queue, detail));
}

}  // namespace koromi::printing
