#include "printing/printspool.h"

#include "printing/printerdevice.h"

#include <QDir>
#include <QPageSize>
#include <QProcess>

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

QString lpFailure(const QString &queue, const QString &detail) {
  return QStringLiteral("印刷データをプリンター %1 へ送れませんでした。\n%2").arg(queue, detail);
}

}  // namespace

bool printsToQueue(const QPrinter &printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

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

QStringList lpArguments(const QueueOrder &order, const QString &file) {
  QStringList arguments{u"-d"_qs, order.queue, u"-n"_qs, QString::number(order.copies)};
  arguments << u"-o"_qs << u"sides="_qs + sidesFor(order.duplex, order.orientation);
  if (order.collate && order.copies > 1) arguments << u"-o"_qs << u"collate=true"_qs;
  if (!order.media.isEmpty()) arguments << u"-o"_qs << u"media="_qs + order.media;
  arguments << u"-t"_qs << order.title << u"--"_qs << file;
  return arguments;
}

PrintSpool::PrintSpool(const QPrinter &printer, QueueOrder order, QString lpProgram)
    : order_(std::move(order)),
      lpProgram_(std::move(lpProgram)),
      file_(QDir::tempPath() + u"/koromi-print-XXXXXX.pdf"_qs) {
  // Opening reserves a fresh name, readable by this user only.
  if (!file_.open())
    throw PrintFailure(
        QStringLiteral("印刷データを置く一時ファイルを %1 に作れませんでした。\n%2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), file_.errorString()));
  file_.close();

  pdf_.setOutputFormat(QPrinter::PdfFormat);
  pdf_.setOutputFileName(file_.fileName());
  pdf_.setResolution(printer.resolution());
  pdf_.setPageLayout(printer.pageLayout());
  pdf_.setFullPage(printer.fullPage());  // after the layout, which carries a mode of its own
  pdf_.setColorMode(printer.colorMode());
  pdf_.setDocName(order_.title);
}

void PrintSpool::submit() {
  QProcess lp;
  lp.setStandardInputFile(QProcess::nullDevice());
  lp.start(lpProgram_, lpArguments(order_, file_.fileName()));
  if (!lp.waitForStarted(kLpTimeoutMs))
    throw PrintFailure(lpFailure(
        order_.queue, QStringLiteral("印刷を受け付けるプログラム %1 を起動できませんでした。")
                          .arg(lpProgram_)));
  if (!lp.waitForFinished(kLpTimeoutMs)) {
    lp.kill();
    lp.waitForFinished();
    throw PrintFailure(lpFailure(
        order_.queue, QStringLiteral("%1 が %2 秒たっても終わりませんでした。")
                          .arg(lpProgram_)
                          .arg(kLpTimeoutMs / 1000)));
  }
  if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
    const QString said = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    const QString status = lp.exitStatus() == QProcess::NormalExit
                               ? QStringLiteral("%1 が終了コード %2 で終わりました。")
                                     .arg(lpProgram_)
                                     .arg(lp.exitCode())
                               : QStringLiteral("%1 が異常終了しました。").arg(lpProgram_);
    throw PrintFailure(lpFailure(order_.queue, said.isEmpty() ? status : status + u'\n' + said));
  }
}

}  // namespace koromi::printing
