#include "ui/printing/printcommands.h"

#include "ui/app/appconstants.h"
#include "ui/app/commondialog.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "ui/printing/frmprinting.h"
#include "core/printing/printjob.h"
#include "ui/printing/printrun.h"
#include "core/document/documentset.h"

#include <QPageRanges>
#include <QPointer>
#include <QPrinter>

namespace koromi::printing {
namespace {

using app::cdl::HideReadOnly;
using app::MsgButtons;

inline constexpr int NoSelection = HideReadOnly;
inline constexpr int CopiesByPrinter = 0x40000;
inline constexpr int HidePrintToFile = 0x100000;

void tellUser(app::frmMain &frame, const QString &text, app::MsgIcon icon) {
  frame.dialogs().message(&frame, app::MessagePrompt{text, app::APP_TITLE, icon, MsgButtons::OK,
                                                app::MsgAnswer::OK});
}

// A job on the one printer must end before the printer is used again.
bool refusedWhilePrinting(app::frmMain &frame) {
  if (!printing::frmPrinting::running(frame)) return false;
  tellUser(frame,
           QStringLiteral("ほかの文書を印刷しています。\n印刷が終わってからもう一度実行してください。"),
           app::MsgIcon::Information);
  return true;
}

// Without any printer on the system and none chosen, output has nowhere to
// go: Qt then falls back to a PDF printer without a file.
bool nowhereToPrint(const QPrinter &printer) {
  if (!printer.outputFileName().isEmpty()) return false;
  return printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
}

// A range chosen for one job is not the next one's: every print dialog
// opens on all pages.
void startWithAllPages(QPrinter &printer) {
  printer.setPrintRange(QPrinter::AllPages);
  printer.setPageRanges({});
}

// The print dialog leaves the pages it was told to print in the printer,
// each range as it was typed ("1,3": pages 1 and 3).
printing::PageSet chosenPages(const QPrinter &printer) {
  if (printer.printRange() != QPrinter::PageRange || printer.pageRanges().isEmpty()) return {};
  QList<printing::PageSpan> spans;
  for (const QPageRanges::Range &range : printer.pageRanges().toRangeList())
    spans.append({range.from, range.to});
  return printing::PageSet(std::move(spans));
}

// A job of absurd size (a huge font, a runaway text) is not started and
// left to fill the printer without a word: at its thousandth page it asks.
constexpr qint64 kPagesBeforeAsking = 1000;

void askPastAThousandPages(app::frmMain &frame, printing::PrintRun &run) {
  run.askBeforeGoingOn(kPagesBeforeAsking, [&frame] {
    const app::MessagePrompt question{
        QStringLiteral("印刷が %1 頁に達しました。まだ続きがあります。\n"
                       "印刷を続けますか？「いいえ」を選ぶと、印刷を取り消します。")
            .arg(kPagesBeforeAsking),
        app::APP_TITLE, app::MsgIcon::Question, MsgButtons::YesNo, app::MsgAnswer::No};
    return frame.dialogs().message(&frame, question) == app::MsgAnswer::Yes;
  });
}

}  // namespace

void PrintCommands::printWithDialog() {
  if (refusedWhilePrinting(frame_)) return;
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = NoSelection | CopiesByPrinter | HidePrintToFile;
  startWithAllPages(frame_.printer());
  if (!dialog.ShowPrinter()) return;
  PrintDocument(chosenPages(frame_.printer()));
}

void PrintCommands::printNow() {
  if (nowhereToPrint(frame_.printer())) {
    printWithDialog();
    return;
  }
  PrintDocument();
}

void PrintCommands::showPageSetup() {
  if (refusedWhilePrinting(frame_)) return;
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = false;
  dialog.Flags = app::cdl::PrintSetup;
  dialog.ShowPrinter();
}

// The job runs from the event loop; its progress dialog lives as long as
// the job, lp's hand-over included, and goes before a failure is told.
void PrintCommands::PrintDocument(PageSet pages) {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || refusedWhilePrinting(frame_)) return;

  // Only the face and size of the window's font are printed.
  const QFont font = document->txtEdit->Font();
  printing::PrintRequest request{document->txtEdit->Text(), font.family(), float(font.pointSizeF()),
                                 app::APP_TITLE, std::move(pages)};
  // The queue lists the job under the document's caption.
  frame_.printer().setDocName(document->Caption());

  auto *progress = new printing::frmPrinting(frame_);
  progress->show();
  progress->repaint();

  app::frmMain &frame = frame_;
  QPointer<printing::frmPrinting> shown = progress;
  printing::PrintHooks hooks{
      .caption = [&frame]() -> std::optional<QString> {
        if (document::frmEdit *active = frame.activeDocument()) return active->Caption();
        return std::nullopt;
      },
      .progress = [shown](int blocks) {
        if (shown) shown->showProgress(blocks);
      },
  };
  auto *run = new printing::PrintRun(frame_.printer(), std::move(request), std::move(hooks),
                                     [&frame] { return frame.programEnded(); }, u"lp"_qs, progress);
  askPastAThousandPages(frame_, *run);
  QObject::connect(progress, &printing::frmPrinting::cancelRequested, run, &printing::PrintRun::cancel);
  QObject::connect(run, &printing::PrintRun::finished, progress,
                   [&frame, progress, &documents = documents_,
                    job = documents_.jobStarted(document::DocumentSet::JobKind::Print,
                                                QStringLiteral("印刷"))](const printing::PrintOutcome &outcome) {
                     documents.jobEnded(job);
                     progress->setParent(nullptr);  // no longer the running job's
                     progress->deleteLater();
                     if (outcome.status == printing::PrintOutcome::Failed)
                       tellUser(frame, outcome.message, app::MsgIcon::Warning);
                   });
  run->start();
}

}  // namespace koromi::printing
