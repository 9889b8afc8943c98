#pragma once
// One print job driven from the event loop: a page at a time, each slice
// queued behind the events that are waiting, so that the windows repaint,
// the progress dialog's Cancel is heard and a modal dialog opened meanwhile
// (whose own event loop runs the slices too) does not hold the job up. A job
// for a queue is then handed to lp, which runs on its own.

#include "core/printing/printjob.h"
#include "ui/printing/qprinterdevice.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QPrinter;

namespace koromi::printing {

class PrintSpool;

class PrintRun : public QObject {
  Q_OBJECT
 public:
  // `abandoned` is asked before every page: true abandons the job (the
  // program has ended). lpProgram takes a finished queue job.
  PrintRun(QPrinter &printer, PrintRequest request, PrintHooks hooks,
           std::function<bool()> abandoned, QString lpProgram = u"lp"_qs,
           QObject *parent = nullptr);
  ~PrintRun() override;

  void start();
  // The job stops before its next page, or lp is stopped.
  void cancel();
  // Once the job has printed `pages` pages and has more to print, it waits
  // for `goOn` (a question to the user); false cancels it as cancel() does.
  void askBeforeGoingOn(qint64 pages, std::function<bool()> goOn);

 signals:
  void finished(const koromi::printing::PrintOutcome &outcome);

 private:
  void nextSlice();
  void askToGoOn();
  void handedOver(const QString &failure);

  QPrinterDevice device_;
  PrintJob job_;
  std::function<bool()> abandoned_;
  QTimer slices_;
  std::unique_ptr<PrintSpool> spool_;  // being handed over
  qint64 askAtPages_ = 0;  // 0: never
  std::function<bool()> goOn_;
};

}  // namespace koromi::printing
