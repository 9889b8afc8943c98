/*
 * Adapts Qt's print and page setup dialogs by finding their inner widgets or layout at run time.
 * Where an expected piece is absent, the code falls back to Qt's own behaviour. Results go into
 * the caller's QPrinter, which is held by reference and so must outlive the dialogs.
 */
#include "ui/app/printdialogs.h"

#include "core/printing/pageset.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

namespace koromi::app {

PagesPrintDialog::PagesPrintDialog(QPrinter &printer, QWidget *owner,
                                   std::function<void(QWidget *)> refuse)
    : QPrintDialog(&printer, owner), printer_(printer), refuse_(std::move(refuse)) {
  setOption(QAbstractPrintDialog::PrintSelection, false);
  setOption(QAbstractPrintDialog::PrintToFile, false);
  // Without print to file Qt may still show its output row, greyed.
  for (const char *name : {"lOutput", "filename", "fileBrowser"})
    if (auto *row = findChild<QWidget *>(QLatin1String(name))) row->hide();
}

void PagesPrintDialog::accept() {
  auto *pages = findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
  auto *typed = findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"));
  auto *all = findChild<QRadioButton *>(QStringLiteral("printAll"));
  // Typed pages matter only while their radio button is checked; otherwise Qt's own accept does
  // everything.
  if (!pages || !typed || !all || !pages->isChecked()) {
    QPrintDialog::accept();
    return;
  }
  const std::optional<printing::PageSet> chosen = printing::PageSet::fromText(typed->text());
  // Returning without the base accept keeps the dialog open, with the faulty text selected for
  // retyping.
  if (!chosen) {
    refuse_(this);
    typed->setFocus();
    typed->selectAll();
    return;
  }
  // Qt is told "all pages", so that neither its own check nor the queue's
  // page selection comes in; the printer then carries the typed pages.
  all->setChecked(true);
  QPrintDialog::accept();
  // Set after the base accept, which writes the dialog's "all pages" to the printer and would undo
  // an earlier range. Both ends count: a span from 2 to 5 prints four pages.
  QPageRanges ranges;
  for (const printing::PageSpan &span : chosen->spans()) ranges.addRange(int(span.from), int(span.to));
  printer_.setPrintRange(QPrinter::PageRange);
  printer_.setPageRanges(ranges);
}

void addPrinterChoice(QPageSetupDialog &dialog, QPrinter &printer) {
  auto *layout = qobject_cast<QBoxLayout *>(dialog.layout());
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (!layout || names.isEmpty()) return;
  auto *printers = new QComboBox(&dialog);
  printers->setObjectName(QStringLiteral("printers"));
  printers->addItems(names);
  // A name missing from the list changes nothing in a combo box that is not editable, so the first
  // printer stays selected.
  printers->setCurrentText(printer.printerName());
  auto *row = new QFormLayout;
  auto *label = new QLabel(QStringLiteral("プリンター(&N)："), &dialog);
  label->setBuddy(printers);
  row->addRow(label, printers);
  layout->insertLayout(0, row);
  // The combo box is the connection's context, so the lambda cannot run after the box is gone.
  QObject::connect(&dialog, &QDialog::accepted, printers, [printers, &printer] {
    if (printers->currentText() != printer.printerName()) printer.setPrinterName(printers->currentText());
  });
}

}  // namespace koromi::app
