#pragma once
// Qt's print and page setup dialogs as the program's print commands use
// them: no print to file, no selection, the typed pages read by the program
// itself; page setup also chooses the printer.

#include <QPrintDialog>

#include <functional>

class QPageSetupDialog;
class QPrinter;

namespace koromi::app {

class PagesPrintDialog : public QPrintDialog {
 public:
  // `refuse` tells the user that the typed pages cannot be read.
  PagesPrintDialog(QPrinter &printer, QWidget *owner, std::function<void(QWidget *)> refuse);

  // Qt checks the pages typed under "ページ指定" with an English message and
  // leaves them to the queue; here a malformed text gets the program's own
  // message and keeps the dialog open, and a good one becomes the printer's
  // page ranges, exactly as typed ("1,3": pages 1 and 3).
  void accept() override;

 private:
  QPrinter &printer_;
  std::function<void(QWidget *)> refuse_;
};

// A printer list at the top of a page setup dialog; a printer chosen there
// is the printer's once the dialog is accepted.
void addPrinterChoice(QPageSetupDialog &dialog, QPrinter &printer);

}  // namespace koromi::app
