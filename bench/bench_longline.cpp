// One document, opened and worked in the program's own window under the
// current platform, each step timed to idle: open, Ctrl+End, one keystroke
// at the end, and Find (its dialog's button) of a string near the end.
//   bench_longline FILE NEEDLE
// bench/bench_longline.sh writes one-line files and files of ordinary lines
// of the same sizes and runs them side by side.
#include "ui/app/frmmain.h"
#include "ui/app/qtdialogs.h"
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "ui/search/frmsearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <cstdio>
#include <functional>

namespace {

// Milliseconds that `step` and the events it left behind take.
double timed(const std::function<void()> &step) {
  QElapsedTimer timer;
  timer.start();
  step();
  QApplication::processEvents();
  QApplication::processEvents();
  return double(timer.nsecsElapsed()) / 1e6;
}

void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &up);
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString file = QString::fromLocal8Bit(argv[1]);
  const QString needle = QString::fromUtf8(argv[2]);
  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  frame.resize(1200, 900);
  frame.show();
  frame.Load();
  QApplication::processEvents();
  koromi::document::frmEdit *document = nullptr;
  const double open = timed([&] {
    document = frame.edit().OpenFile(file);
    if (document) document->parentWidget()->resize(1000, 700);
  });
  if (!document) return 1;
  QWidget *view = document->txtEdit->view();
  const double end = timed([&] { press(view, Qt::Key_End, Qt::ControlModifier); view->repaint(); });
  const double key = timed([&] { press(view, Qt::Key_A, {}, QStringLiteral("a")); view->repaint(); });
  press(view, Qt::Key_Home, Qt::ControlModifier);
  frame.showSearch();
  auto *search = koromi::search::openDialog<koromi::search::frmSearch>(frame);
  search->txtSearch->setText(needle);
  const double find = timed([&] { search->cmdSearch->click(); view->repaint(); });
  const bool found = document->txtEdit->SelText() == needle;
  std::printf("open %8.1f   Ctrl+End %7.1f   key %7.1f   Find %7.1f ms%s\n", open, end, key, find,
              found ? "" : "   (not found)");
  return 0;
}
