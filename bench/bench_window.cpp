// Start-up and opening a big file, measured in the program's own window
// against a bare Qt peer in the same run. One measurement per process, so
// that each reports its own peak memory:
//   bench_window startup            the program's own start-up (frame + first
//                                   untitled window), to idle
//   bench_window startup-bare       QMainWindow + QMdiArea + one QPlainTextEdit
//   bench_window open FILE          ＫＯＲＯＭＩ's Open hand-off, to the first paint of the
//                                   document's text and to idle
//   bench_window open-bare FILE     QFile + Qt's Shift_JIS decoder + setPlainText
//   bench_window bare-file FILE     the same bare frame holding FILE, left open for
//                                   bench/bench_open_peers.sh to watch from outside
// bench/bench_window.sh builds the files and runs them side by side.
#include "bench_document.h"

#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/program.h"
#include "ui/app/qtdialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {


// Milliseconds since the process was launched: from the launch time that
// bench_window.sh passes in KOROMI_BENCH_LAUNCH_NS (nanoseconds of the real-
// time clock), else from the start time in /proc, which counts in 10 ms ticks.
double msSinceProcessStart() {
  if (const char *launched = std::getenv("KOROMI_BENCH_LAUNCH_NS")) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - std::stod(launched)) / 1e6;
  }
  std::ifstream stat("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  const auto close = s.rfind(')');
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;  // field 22: starttime in clock ticks
  const double startSec = std::stod(field) / sysconf(_SC_CLK_TCK);
  std::ifstream uptime("/proc/uptime");
  double up = 0;
  uptime >> up;
  return (up - startSec) * 1000.0;
}

// Processor time of the whole process so far, all threads: steadier than
// the wall clock on a busy machine.
double cpuMs() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the event loop until it has nothing left to do, then reports.
void reportWhenIdle(const char *what, QElapsedTimer *timer) {
  QTimer::singleShot(0, [=] {
    QApplication::processEvents();
    const double ms = timer ? double(timer->nsecsElapsed()) / 1e6 : msSinceProcessStart();
    std::printf("%-14s %8.1f ms   cpu %6.1f ms   peak %6ld MiB   now %6ld MiB\n", what, ms, cpuMs(),
                koromi::bench::statusKiB("VmHWM") / 1024, koromi::bench::statusKiB("VmRSS") / 1024);
    QApplication::exit(0);
  });
}

// Tells when the text of the opened document is first painted.
class FirstPaint : public QObject {
 public:
  FirstPaint(koromi::app::frmMain &frame, QElapsedTimer &timer) : frame_(frame), timer_(timer) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !told_ && frame_.documents().size() >= 2 &&
        watched->parent() && watched->parent()->inherits("koromi::document::DocumentView")) {
      told_ = true;
      std::printf("first paint    %8.1f ms\n", double(timer_.nsecsElapsed()) / 1e6);
    }
    return false;
  }

 private:
  koromi::app::frmMain &frame_;
  QElapsedTimer &timer_;
  bool told_ = false;
};

}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "startup";
  if (mode == "startup")
    return koromi::app::runProgram(argc, argv, [](koromi::app::frmMain &frame) {
      frame.resize(900, 700);
      reportWhenIdle("startup", nullptr);
    });
  QApplication app(argc, argv);
  const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  koromi::app::QtDialogs dialogs;
  std::unique_ptr<koromi::app::frmMain> frame;
  std::unique_ptr<QMainWindow> bare;
  QElapsedTimer timer;

  if (mode == "open") {
    frame = std::make_unique<koromi::app::frmMain>(dialogs);
    frame->resize(900, 700);
    frame->show();
    frame->Load();
    QApplication::processEvents();
    timer.start();
    app.installEventFilter(new FirstPaint(*frame, timer));
    auto *since = new QElapsedTimer;  // the open's own call counts as a stall
    since->start();
    frame->edit().strOpenPath = file;
    frame->edit().NewDocument();
    frame->edit().strOpenPath.clear();
    // A long open comes as a job: the heartbeat shows how long the event
    // loop stalls meanwhile, and the report waits for its window.
    auto *beat = new QTimer(&app);
    auto longest = std::make_shared<qint64>(0);
    QObject::connect(beat, &QTimer::timeout, [&, beat, since, longest] {
      *longest = std::max(*longest, since->restart());
      if (frame->documents().size() < 2) return;
      beat->stop();
      std::printf("longest stall %lld ms\n", static_cast<long long>(*longest));
      reportWhenIdle("open", &timer);
    });
    beat->start(5);
    return app.exec();
  } else {
    bare = std::make_unique<QMainWindow>();
    auto *area = new QMdiArea;
    bare->setCentralWidget(area);
    bare->resize(900, 700);
    auto *edit = new QPlainTextEdit;
    area->addSubWindow(edit)->show();
    bare->show();
    if (mode == "open-bare" || mode == "bare-file") {
      QApplication::processEvents();
      timer.start();
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) return 1;
      QStringDecoder decode("Shift_JIS");
      QString text = decode(f.readAll());
      auto *second = new QPlainTextEdit;
      second->setPlainText(text);
      area->addSubWindow(second)->show();
    }
  }
  if (mode == "bare-file") return app.exec();
  reportWhenIdle(mode.c_str(), timer.isValid() ? &timer : nullptr);
  return app.exec();
}
