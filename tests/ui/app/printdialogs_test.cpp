#include "ui/app/printdialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPageRanges>
#include <QPrinter>
#include <QRadioButton>

namespace koromi::app {
namespace {

struct Typed {
  const char *text;
  std::vector<std::pair<int, int>> ranges;  // empty: refused
};

// The pages typed in Qt's print dialog are read exactly as written, and a
// malformed text is refused with the program's message, the dialog open.
TEST(PagesPrintDialog, TypedPagesBecomeThePrintersRangesOrAreRefused) {
  const Typed cases[] = {{"2", {{2, 2}}},       {"1,3", {{1, 1}, {3, 3}}}, {"2-5", {{2, 5}}},
                         {"１，３", {{1, 1}, {3, 3}}}, {"x", {}},               {"3-1", {}}};
  for (const Typed &c : cases) {
    SCOPED_TRACE(c.text);
    QPrinter printer;
    int refused = 0;
    PagesPrintDialog dialog(printer, nullptr, [&refused](QWidget *) { ++refused; });
    auto *pages = dialog.findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
    auto *typed = dialog.findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"));
    if (!pages || !typed) GTEST_SKIP() << "this Qt's print dialog has no page list";
    dialog.show();
    pages->setChecked(true);
    typed->setText(QString::fromUtf8(c.text));
    dialog.accept();
    if (c.ranges.empty()) {
      EXPECT_EQ(refused, 1);
      EXPECT_TRUE(dialog.isVisible());
      continue;
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
    std::vector<std::pair<int, int>> ranges;
    for (const QPageRanges::Range &r : printer.pageRanges().toRangeList()) ranges.emplace_back(r.from, r.to);
    EXPECT_EQ(ranges, c.ranges);
  }
}

// No print to file: its row is not shown at all, not even greyed.
TEST(PagesPrintDialog, ShowsNoPrintToFileRow) {
  QPrinter printer;
  PagesPrintDialog dialog(printer, nullptr, [](QWidget *) {});
  dialog.show();
  EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
  for (const char *name : {"lOutput", "filename", "fileBrowser"})
    if (auto *row = dialog.findChild<QWidget *>(QLatin1String(name))) {
      EXPECT_FALSE(row->isVisible()) << name;
    }
}

// Page setup chooses the printer too: a list of the system's printers, on
// the printer's own.
TEST(PageSetup, OffersTheSystemsPrinters) {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (names.isEmpty()) GTEST_SKIP() << "no printer on this system";
  QPrinter printer;
  printer.setPrinterName(names.constLast());
  QPageSetupDialog dialog(&printer);
  addPrinterChoice(dialog, printer);
  auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
  ASSERT_NE(printers, nullptr);
  EXPECT_EQ(printers->count(), names.size());
  EXPECT_EQ(printers->currentText(), names.constLast());
  printers->setCurrentIndex(0);
  dialog.accept();
  EXPECT_EQ(printer.printerName(), names.constFirst());
}

}  // namespace
}  // namespace koromi::app
