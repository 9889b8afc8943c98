// A document window held open for bench/bench_keys.sh, which presses real keys
// into it with xdotool and reads the process's CPU time. The window is
// 1000 × 700, the caret at the end of the text; "ready" on stdout says so.
//   bench_keys koromi FILE   ＫＯＲＯＭＩ's document window, opened as Open opens
//   bench_keys bare FILE     a bare QPlainTextEdit holding the same text
#include "ui/app/frmmain.h"
#include "ui/app/qtdialogs.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const QString file = QString::fromLocal8Bit(argv[2]);
  const QSize window(1000, 700);
  koromi::app::QtDialogs dialogs;
  std::unique_ptr<koromi::app::frmMain> frame;
  std::unique_ptr<QPlainTextEdit> bare;
  QWidget *keys = nullptr;
  if (mode == "koromi") {
    frame = std::make_unique<koromi::app::frmMain>(dialogs);
    frame->resize(1200, 900);
    frame->show();
    frame->Load();
    koromi::document::frmEdit *document = frame->edit().OpenFile(file);
    while (!document && frame->documents().size() < 2) {  // a long file comes by a job
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      for (koromi::document::frmEdit *opened : frame->documents())
        if (opened->Caption() == file) document = opened;
    }
    if (!document) return 1;
    document->parentWidget()->resize(window);
    document->txtEdit->setSelStart(document->txtEdit->Text().size());
    keys = document;
  } else {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    QStringDecoder decode("Shift_JIS");
    bare = std::make_unique<QPlainTextEdit>();
    bare->setPlainText(decode(f.readAll()));
    bare->resize(window);
    bare->show();
    bare->moveCursor(QTextCursor::End);
    keys = bare.get();
  }
  QTimer::singleShot(200, [keys] {
    keys->activateWindow();
    keys->setFocus();
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
