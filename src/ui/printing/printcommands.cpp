// The print routes: through the print dialog, at once, and page setup. Every
// route ends a failed job cleanly and says why; one job runs at a time.
#include "app/appconstants.h"
#include "app/commondialog.h"
#include "app/dialogservice.h"
#include "app/frmmain.h"
#include "app/mdledit.h"
#include "document/frmedit.h"
#include "document/textbox.h"
#include "printing/frmprinting.h"
#include "printing/printjob.h"
#include "printing/qprinterdevice.h"

#include <QCoreApplication>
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

}  // namespace

void app::frmMain::printWithDialog() {
  if (refusedWhilePrinting(*this)) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Flags = NoSelection | CopiesByPrinter | HidePrintToFile;
  if (!CommonDialog1.ShowPrinter()) return;
  edit_.PrintDocument();
}

void app::frmMain::printNow() {
  if (nowhereToPrint(printer_)) {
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

void app::mdlEdit::PrintDocument() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || refusedWhilePrinting(frame_)) return;

  // Only the face and size of the window's font are printed.
  const QFont font = document->txtEdit->Font();
  printing::PrintRequest request{document->txtEdit->Text(), font.family(), float(font.pointSizeF()),
                       app::APP_TITLE};

  QPointer<printing::frmPrinting> progress = new printing::frmPrinting(frame_);
  progress->show();
  progress->repaint();

  app::frmMain &frame = frame_;
  printing::PrintJob *job = nullptr;
  printing::PrintHooks hooks{
      .caption = [&frame]() -> std::optional<QString> {
        if (document::frmEdit *active = frame.activeDocument()) return active->Caption();
        return std::nullopt;
      },
      .progress = [progress](int blocks) {
        if (progress) progress->showProgress(blocks);
      },
      // The program ending while the job runs abandons the job.
      .yield = [&frame, &job] {
        QCoreApplication::processEvents();
        if (frame.programEnded()) job->blnPrintCancel = true;
      },
  };
  printing::QPrinterDevice device(frame_.printer());
  printing::PrintJob printJob(device, std::move(request), std::move(hooks));
  job = &printJob;
  QObject::connect(progress, &printing::frmPrinting::cancelRequested, progress,
                   [&printJob] { printJob.blnPrintCancel = true; });
  const printing::PrintOutcome outcome = printJob.run();
  delete progress;
  if (outcome.status == printing::PrintOutcome::Failed) tellUser(frame_, outcome.message, app::MsgIcon::Warning);
}

}  // namespace koromi::app
