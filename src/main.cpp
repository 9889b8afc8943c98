// ＫＯＲＯＭＩ: takes no command-line arguments and reads no settings.
#include "ui/app/appicon.h"
#include "ui/app/frmmain.h"
#include "ui/app/japanese.h"
#include "ui/app/qtdialogs.h"
#include "ui/app/session.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(koromi::app::koromiApplicationIcon());
  // Lets the desktop match the running window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koromi.Koromi"));
  koromi::app::installJapaneseTranslations(app);

  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  koromi::app::handleSessionEnd(app, frame, koromi::app::desktopSessionBus());
  frame.show();
  frame.Load();
  return app.exec();
}
