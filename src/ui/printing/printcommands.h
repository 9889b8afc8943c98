#pragma once
// The print routes: through the print dialog, at once, and page setup. Every
// route ends a failed job cleanly and says why; one job runs at a time, and
// the open documents' set knows of it while it runs.

#include <QtGlobal>

namespace koromi::app { class frmMain; }
namespace koromi::document { class DocumentSet; }

namespace koromi::printing {

class PrintCommands {
 public:
  PrintCommands(app::frmMain &frame, document::DocumentSet &documents)
      : frame_(frame), documents_(documents) {}

  void printWithDialog();
  // Prints at once, or through the dialog when there is nowhere to print.
  void printNow();
  void showPageSetup();
  // One print job of the active document, with the progress dialog: the
  // pages fromPage to toPage (0: to the end), numbered as in the whole text.
  void PrintDocument(qint64 fromPage = 1, qint64 toPage = 0);

 private:
  app::frmMain &frame_;
  document::DocumentSet &documents_;
};

}  // namespace koromi::printing
