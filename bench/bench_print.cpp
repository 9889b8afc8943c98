// Printing a large document: the real route (the file opened in a document
// window, the toolbar's print button, the job run by the event loop until
// its progress dialog goes) into a PDF file and into a print queue
// (KOROMI_PRINT_QUEUE, default KOROMI-PDF, see scripts/start-cups-pdf.sh;
// the time ends when lp has handed the job over), the bare job through the
// QPrinter device, and a bare QPainter loop, on 1 MB and 20 MB of Japanese
// prose from the corpus. The peer in the same run is paps
// (`paps --font="IPAGothic 10.5"`, text to PostScript) on the same text.
// Reported: pages, pages per second and peak memory.
//
// The corpus is found through KOROMI_CORPUS or ../shared/corpus beside the
// source tree. Run: bench/bench_print.sh BUILD_DIR (Xvfb), or bench_print on
// the offscreen platform; paps must be on the PATH for its rows.

#include "ui/app/appconstants.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/app/qtdialogs.h"
#include "bench_document.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"
#include "ui/printing/frmprinting.h"
#include "core/printing/printjob.h"
#include "ui/printing/qprinterdevice.h"
#include "widget_main.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

extern char **environ;

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// The document text of each size, and the same text as UTF-8 for paps.
class Texts {
 public:
  static Texts &get() {
    static Texts texts;
    return texts;
  }
  const QString &document(qsizetype mib) {
    auto found = documents_.find(mib);
    if (found == documents_.end()) {
      const QByteArray bytes = koromi::bench::proseBytes(mib * kMiB);
      found = documents_.emplace(mib, koromi::document::decodeDocumentBytes(bytes).text).first;
      QString plain = found->second;
      plain.remove(u'\r');
      QFile file(utf8Path(mib));
      if (file.open(QIODevice::WriteOnly)) file.write(plain.toUtf8());
    }
    return found->second;
  }
  // The document as the program reads it: CP932 with CR LF.
  QString cp932Path(qsizetype mib) {
    const QString path = dir_.filePath(QString::number(mib) + QStringLiteral("MB-cp932.txt"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write(koromi::bench::proseBytes(mib * kMiB));
    return path;
  }
  QString utf8Path(qsizetype mib) const {
    return dir_.filePath(QString::number(mib) + QStringLiteral("MB.txt"));
  }
  QString outputPath(const QString &name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  std::map<qsizetype, QString> documents_;
};

void BM_PrintJobToPdf(benchmark::State &state) {
  const QString &text = Texts::get().document(state.range(0));
  if (text.isEmpty()) {
    state.SkipWithError("the corpus is missing; set KOROMI_CORPUS");
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Texts::get().outputPath(QStringLiteral("job.pdf")));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  qint64 pages = 0;
  long risenKiB = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
    const long baseKiB = koromi::bench::statusKiB("VmRSS");
    koromi::printing::QPrinterDevice device(printer);
    koromi::printing::PrintJob job(device, {text, QStringLiteral("IPAGothic"), 10.5f, QStringLiteral("ＫＯＲＯＭＩ")},
                         {.caption = [] { return std::optional<QString>(QStringLiteral("/bench/文書.txt")); }});
    if (job.run().status != koromi::printing::PrintOutcome::Printed) state.SkipWithError("the job failed");
    pages = job.intPageNo;
    risenKiB = koromi::bench::statusKiB("VmHWM") - baseKiB;
  }
  state.counters["pages"] = double(pages);
  state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["peak_risen_MiB"] = double(risenKiB) / 1024;
  state.counters["peak_process_MiB"] = double(koromi::bench::statusKiB("VmHWM")) / 1024;
}

// The bare loop: the same printer, font and page, lines broken greedily by
// adding up each character's advance once, with no header, footer or job
// bookkeeping. What a print job costs beyond painting text.
void BM_BareQPainterLoop(benchmark::State &state) {
  const QString &text = Texts::get().document(state.range(0));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Texts::get().outputPath(QStringLiteral("bare.pdf")));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  qint64 pages = 0;
  for (auto _ : state) {
    QPainter painter(&printer);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(10.5);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const qreal width = painter.viewport().width() - 20 * printer.resolution() / 25.4;
    const qreal pitch = metrics.height() * 1.25;
    const qreal bottom = painter.viewport().height() - 4 * pitch;
    qreal y = 4 * pitch;
    pages = 1;
    auto printLine = [&](QStringView line) {
      if (y > bottom) {
        printer.newPage();
        ++pages;
        y = 4 * pitch;
      }
      painter.drawText(QPointF(10 * printer.resolution() / 25.4, y + metrics.ascent()), line.toString());
      y += pitch;
    };
    for (QStringView paragraph : QStringView(text).split(u"\r\n")) {
      qsizetype start = 0;
      qreal used = 0;
      for (qsizetype i = 0; i < paragraph.size(); ++i) {
        const qreal advance = metrics.horizontalAdvance(paragraph[i]);
        if (used + advance > width && i > start) {
          printLine(paragraph.sliced(start, i - start));
          start = i;
          used = 0;
        }
        used += advance;
      }
      printLine(paragraph.sliced(start));
    }
  }
  state.counters["pages"] = double(pages);
  state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

qint64 pdfPages(const QString &pdf) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished();
  const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAll()));
  return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The toolbar's print button on a document window that holds the file, in
// the frame's font; the time runs from the click to the end of the job.
void toolbarPrint(benchmark::State &state, bool toQueue) {
  const QString file = Texts::get().cp932Path(state.range(0));
  const QString pdf = Texts::get().outputPath(QStringLiteral("toolbar.pdf"));
  const QString queue = qEnvironmentVariable("KOROMI_PRINT_QUEUE", QStringLiteral("KOROMI-PDF"));
  if (toQueue && !QPrinterInfo::availablePrinterNames().contains(queue)) {
    state.SkipWithError("no print queue; run scripts/start-cups-pdf.sh");
    return;
  }
  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  frame.onProgramEnd = nullptr;
  frame.show();
  frame.Load();
  frame.edit().strOpenPath = file;
  koromi::document::frmEdit *document = frame.edit().NewDocument();
  frame.edit().strOpenPath.clear();
  QPrinter &printer = frame.printer();
  if (toQueue) {
    printer.setPrinterName(queue);
  } else {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  // The window's own font unless KOROMI_PRINT_FONT names one (at 10.5 pt).
  if (qEnvironmentVariableIsSet("KOROMI_PRINT_FONT")) {
    QFont font(qEnvironmentVariable("KOROMI_PRINT_FONT"));
    font.setPointSizeF(10.5);
    document->txtEdit->setFont(font);
  }
  state.SetLabel(document->txtEdit->Font().family().toStdString() + ' ' +
                 std::to_string(document->txtEdit->Font().pointSizeF()));
  QApplication::processEvents();
  long risenKiB = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
    const long baseKiB = koromi::bench::statusKiB("VmRSS");
    frame.ButtonClick(koromi::app::KEY_PRINT);
    while (koromi::printing::frmPrinting::running(frame))
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    risenKiB = koromi::bench::statusKiB("VmHWM") - baseKiB;
  }
  if (!toQueue) state.counters["pages"] = double(pdfPages(pdf));
  state.counters["peak_risen_MiB"] = double(risenKiB) / 1024;
  state.counters["peak_process_MiB"] = double(koromi::bench::statusKiB("VmHWM")) / 1024;
}

void BM_ToolbarPrintToPdf(benchmark::State &state) { toolbarPrint(state, false); }
void BM_ToolbarPrintToQueue(benchmark::State &state) { toolbarPrint(state, true); }

// Runs paps on the UTF-8 text; its page count comes from the PostScript trailer.
void BM_Paps(benchmark::State &state) {
  Texts::get().document(state.range(0));
  std::string paps = QStandardPaths::findExecutable(QStringLiteral("paps")).toStdString();
  if (paps.empty()) {
    state.SkipWithError("paps is not installed");
    return;
  }
  std::string input = Texts::get().utf8Path(state.range(0)).toStdString();
  const std::string output = Texts::get().outputPath(QStringLiteral("paps.ps")).toStdString();
  long peakKiB = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string font = "--font=IPAGothic 10.5";
    char *argv[] = {paps.data(), font.data(), input.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    if (posix_spawn(&pid, paps.c_str(), &actions, nullptr, argv, environ) != 0 ||
        wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("paps failed");
    posix_spawn_file_actions_destroy(&actions);
    peakKiB = usage.ru_maxrss;
  }
  QFile ps(QString::fromStdString(output));
  qint64 pages = 0;
  if (ps.open(QIODevice::ReadOnly) && ps.seek(std::max<qint64>(0, ps.size() - 4096))) {
    const QByteArray tail = ps.readAll();
    const qsizetype at = tail.lastIndexOf("%%Pages: ");
    if (at >= 0) pages = tail.mid(at + 9, tail.indexOf('\n', at) - at - 9).toLongLong();
  }
  state.counters["pages"] = double(pages);
  state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  state.counters["peak_process_MiB"] = double(peakKiB) / 1024;
}

}  // namespace

BENCHMARK(BM_ToolbarPrintToPdf)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ToolbarPrintToQueue)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PrintJobToPdf)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BareQPainterLoop)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Paps)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv) { return koromi::bench::runWidgetBenchmarks(argc, argv); }
