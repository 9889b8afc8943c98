// What a screen reader's look-ups cost in a large document: the line, the
// word and the character at the caret, read through the view's accessible
// text interface as Qt's bridge reads it, with the caret at the end of the
// text and at its middle.
//   bench_longline_a11y FILE
// The first look-up of each kind may lay out the caret's piece; the median
// of 1000 is the cost of one more.
#include "ui/app/frmmain.h"
#include "ui/app/qtdialogs.h"
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Cost {
  double first, median;
};

Cost lookUp(QAccessibleTextInterface *text, int offset, QAccessible::TextBoundaryType boundary) {
  std::vector<double> ms;
  for (int i = 0; i < 1001; ++i) {
    int start = 0, end = 0;
    QElapsedTimer timer;
    timer.start();
    const QString unit = text->textAtOffset(offset - (i % 7), boundary, &start, &end);
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (unit.isNull() && end > start) std::printf("?");
  }
  const double first = ms.front();
  std::sort(ms.begin() + 1, ms.end());
  return {first, ms[ms.size() / 2]};
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  frame.resize(1200, 900);
  frame.show();
  frame.Load();
  koromi::document::frmEdit *document = frame.edit().OpenFile(QString::fromLocal8Bit(argv[1]));
  if (!document) return 1;
  document->parentWidget()->resize(1000, 700);
  QApplication::processEvents();
  koromi::document::TextBox &box = *document->txtEdit;
  QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box.view())->textInterface();
  const int size = text->characterCount();
  for (const auto &[where, offset] : {std::pair("end", size), std::pair("middle", size / 2)}) {
    box.setSelStart(offset);
    QApplication::processEvents();
    const Cost line = lookUp(text, offset, QAccessible::LineBoundary);
    const Cost word = lookUp(text, offset, QAccessible::WordBoundary);
    const Cost character = lookUp(text, offset, QAccessible::CharBoundary);
    std::printf("%d units, caret at the %-6s  line %.3f / %.3f   word %.3f / %.3f   character %.3f / %.3f ms"
                " (first / median)\n",
                size, where, line.first, line.median, word.first, word.median, character.first,
                character.median);
  }
  return 0;
}
