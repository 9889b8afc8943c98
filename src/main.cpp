// ＫＯＲＯＭＩ: takes no command-line arguments and reads no settings.
#include "app/appicon.h"
#include "app/frmmain.h"
#include "app/qtdialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(koromi::koromiApplicationIcon());
  // Lets the desktop match the running window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koromi.Koromi"));
  // Qt's own dialogs and buttons speak Japanese whatever the locale.
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtJapanese);

  koromi::QtDialogs dialogs;
  koromi::frmMain frame(dialogs);
  frame.show();
  frame.Load();
  return app.exec();
}
