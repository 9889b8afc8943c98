#include "ui/app/program.h"

#include "ui/app/appicon.h"
#include "ui/app/frmmain.h"
#include "ui/app/japanese.h"
#include "ui/app/qtdialogs.h"
#include "ui/app/session.h"
#include "ui/view/startfont.h"

#include <QApplication>

#include <future>

namespace koromi::app {

// Runs once: optimised for size, like main(), which the compiler treats so.
[[gnu::cold]] int runProgram(int argc, char **argv, const std::function<void(frmMain &)> &beforeShow) {
  // Making the application waits for the display; the font configuration
  // is read meanwhile.
  const std::jthread fonts = view::readFontConfigurationAhead();
  QApplication app(argc, argv);
  // A worker that uses Qt starts only now: Qt takes the first thread that
  // uses it for the main thread. It decodes the icon while the frame is made.
  std::future<QList<QImage>> iconPictures = std::async(std::launch::async, koromiIconPictures);
  // Lets the desktop match the running window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koromi.Koromi"));
  installJapaneseTranslations(app);

  QtDialogs dialogs;
  frmMain frame(dialogs);
  handleSessionEnd(app, frame, desktopSessionBus());
  app.setWindowIcon(koromiApplicationIcon(iconPictures.get()));
  if (beforeShow) beforeShow(frame);
  frame.show();
  frame.Load();
  return app.exec();
}

}  // namespace koromi::app
