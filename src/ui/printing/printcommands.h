#pragma once
// The print routes: through the print dialog, at once, and page setup. Every
// route ends a failed job cleanly and says why; one job runs at a time, and
// the open documents' set knows of it while it runs.

#include "core/printing/pageset.h"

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
  // pages of `pages` (all when empty), numbered as in the whole text.
  void PrintDocument(PageSet pages = {});

 private:
  app::frmMain &frame_;
  document::DocumentSet &documents_;
};

}  // namespace koromi::printing
