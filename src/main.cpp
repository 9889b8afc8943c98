// ＫＯＲＯＭＩ: takes no command-line arguments and reads no settings.
#include "app/appicon.h"
#include "app/frmmain.h"
#include "app/japanese.h"
#include "app/qtdialogs.h"
#include "app/session.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(koromi::app::koromiApplicationIcon());
  // Lets the desktop match the running window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koromi.Koromi"));
  koromi::app::installJapaneseTranslations(app);

  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  koromi::app::handleSessionEnd(app, frame);
  frame.show();
  frame.Load();
  return app.exec();
}
