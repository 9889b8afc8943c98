// The find-and-open dialog opened on a folder of many empty files, through
// the frame's command: how long until the file list shows its first
// entries, until it is full, and the longest time the user-interface thread
// was away from its event loop meanwhile (a 5 ms heartbeat timer measures
// the gaps). Then a change to a small folder while a fill runs: how long
// until the small folder's files are shown.
//   bench_findopen_fill --write-folder=DIR [--files=N]   N empty .txt files (default 200000)
//   bench_findopen_fill DIR                              the measurement
// bench_findopen_fill.sh builds the folder and runs it under Xvfb.
#include "ui/app/frmmain.h"
#include "ui/app/qtdialogs.h"
#include "ui/findopen/filelistbox.h"
#include "ui/findopen/folderlistbox.h"
#include "ui/findopen/frmsearchopen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

int writeFolder(const std::string &dir, int files) {
  QDir().mkpath(QString::fromLocal8Bit(dir.c_str()));
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%06d.txt", i);
    const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    ::close(fd);
  }
  QDir().mkpath(QString::fromLocal8Bit((dir + "/small").c_str()));
  const int fd = ::open((dir + "/small/one.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  ::close(fd);
  return 0;
}

koromi::findopen::frmSearchOpen *openDialog(koromi::app::frmMain &frame) {
  frame.showFindOpen();
  for (auto *d : frame.findChildren<koromi::findopen::frmSearchOpen *>())
    if (d->isVisible()) return d;
  return nullptr;
}

// Runs the event loop until done() holds; returns ms from start, and the
// longest gap between heartbeats since start in *stall.
template <typename Done>
double waitFor(const QElapsedTimer &clock, Done done, double *stall) {
  QEventLoop loop;
  QTimer beat;
  qint64 last = clock.elapsed();
  double result = -1;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    *stall = std::max(*stall, double(now - last));
    last = now;
    if (done()) {
      result = double(clock.nsecsElapsed()) / 1e6;
      loop.quit();
    }
  });
  beat.start(5);
  loop.exec();
  return result;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const std::string arg = argv[1];
  if (arg.rfind("--write-folder=", 0) == 0) {
    int files = 200000;
    if (argc > 2 && std::string(argv[2]).rfind("--files=", 0) == 0) files = std::stoi(argv[2] + 8);
    return writeFolder(arg.substr(15), files);
  }
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir::setCurrent(folder);
  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  frame.show();
  frame.Load();
  QApplication::processEvents();

  // Opening the dialog: the fill starts in its constructor.
  QElapsedTimer clock;
  clock.start();
  double stall = 0;
  koromi::findopen::frmSearchOpen *d = openDialog(frame);
  stall = double(clock.elapsed());  // the time the command itself held the thread
  const double first = waitFor(clock, [&] { return d->File1->count() > 0; }, &stall);
  const double full = waitFor(clock, [&] { return !d->File1->isFilling() && d->File1->count() > 0; }, &stall);
  std::printf("open on %d files: first entries %7.1f ms, full %7.1f ms, longest stall %6.1f ms\n",
              d->File1->count(), first, full, stall);

  // A change of folder while the big folder fills.
  d->close();
  QApplication::processEvents();
  clock.restart();
  d = openDialog(frame);
  stall = double(clock.elapsed());
  d->Dir1->setPath(folder + QStringLiteral("/small"));
  const double small = waitFor(clock, [&] { return !d->File1->isFilling() && d->File1->count() == 1; }, &stall);
  std::printf("change to a small folder while filling: shown %7.1f ms, longest stall %6.1f ms\n", small, stall);
  return 0;
}
