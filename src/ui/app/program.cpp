#include "ui/app/program.h"

#include "ui/app/appicon.h"
#include "ui/app/frmmain.h"
#include "ui/app/japanese.h"
#include "ui/app/qtdialogs.h"
#include "ui/app/session.h"
#include "ui/view/startfont.h"

#include <QApplication>

namespace koromi::app {

int runProgram(int argc, char **argv, const std::function<void(frmMain &)> &beforeShow) {
  const std::jthread fonts = view::readFontConfigurationAhead();
  QApplication app(argc, argv);
  app.setWindowIcon(koromiApplicationIcon());
  // Lets the desktop match the running window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koromi.Koromi"));
  installJapaneseTranslations(app);

  QtDialogs dialogs;
  frmMain frame(dialogs);
  handleSessionEnd(app, frame, desktopSessionBus());
  if (beforeShow) beforeShow(frame);
  frame.show();
  frame.Load();
  return app.exec();
}

}  // namespace koromi::app
