// The print routes: through the print dialog, at once, and page setup. Every
// route ends a failed job cleanly and says why; one job runs at a time.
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

#include <QPointer>


namespace koromi::app {
namespace {

inline constexpr int NoSelection = cdl::HideReadOnly;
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

// The print dialog leaves the pages it was told to print in the printer.
printing::PageRange chosenPages(const QPrinter &printer) {
  if (printer.printRange() != QPrinter::PageRange || printer.fromPage() < 1) return {};
  return {printer.fromPage(), printer.toPage()};
}

}  // namespace

void app::frmMain::printWithDialog() {
  if (refusedWhilePrinting(*this)) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Flags = NoSelection | CopiesByPrinter | HidePrintToFile;
  if (!CommonDialog1.ShowPrinter()) return;
  const printing::PageRange pages = chosenPages(printer());
  edit_.PrintDocument(pages.from, pages.to);
}

void app::frmMain::printNow() {
  if (nowhereToPrint(printer())) {
    printWithDialog();
    return;
  }
  edit_.PrintDocument();
}

void app::frmMain::showPageSetup() {
  if (refusedWhilePrinting(*this)) return;
  CommonDialog1.CancelError = false;
  CommonDialog1.Flags = cdl::PrintSetup;
  CommonDialog1.ShowPrinter();
}

// The job runs from the event loop; its progress dialog lives as long as
// the job, lp's hand-over included, and goes before a failure is told.
void app::mdlEdit::PrintDocument(qint64 fromPage, qint64 toPage) {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || refusedWhilePrinting(frame_)) return;

  // Only the face and size of the window's font are printed.
  const QFont font = document->txtEdit->Font();
  printing::PrintRequest request{document->txtEdit->Text(), font.family(), float(font.pointSizeF()),
                                 app::APP_TITLE, {fromPage, toPage}};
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
  QObject::connect(progress, &printing::frmPrinting::cancelRequested, run, &printing::PrintRun::cancel);
  QObject::connect(run, &printing::PrintRun::finished, progress,
                   [&frame, progress](const printing::PrintOutcome &outcome) {
                     progress->setParent(nullptr);  // no longer the running job's
                     progress->deleteLater();
                     if (outcome.status == printing::PrintOutcome::Failed)
                       tellUser(frame, outcome.message, app::MsgIcon::Warning);
                   });
  run->start();
}

}  // namespace koromi::app
