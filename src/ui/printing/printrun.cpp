/*
 * Runs a print job in slices from a zero-interval timer, then passes a finished spool to lp.
 * nextSlice() repeats until job_ gives an outcome; a job that failed, was cancelled or left no
 * spool ends there, while one for a queue goes on to handedOver().
 */
#include "ui/printing/printrun.h"

#include "ui/printing/printspool.h"

namespace koromi::printing {

PrintRun::PrintRun(QPrinter &printer, PrintRequest request, PrintHooks hooks,
                   std::function<bool()> abandoned, QString lpProgram, QObject *parent)
    : QObject(parent),
      device_(printer, std::move(lpProgram)),
      job_(device_, std::move(request), std::move(hooks)),
      abandoned_(std::move(abandoned)) {
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, &PrintRun::nextSlice);
}

PrintRun::~PrintRun() = default;

void PrintRun::start() { slices_.start(); }

// While pages are printed only the flag is set and the next slice ends the job. Once there is a
// spool no slice is left to run, so lp is stopped and finished is sent from here.
void PrintRun::cancel() {
  job_.blnPrintCancel = true;
  if (!spool_) return;
  spool_->abandon();
  spool_.reset();
  emit finished({PrintOutcome::Cancelled, {}});
}

void PrintRun::nextSlice() {
  if (abandoned_ && abandoned_()) job_.blnPrintCancel = true;
  std::optional<PrintOutcome> outcome = job_.runSlice();
  if (!outcome) {
    if (askAtPages_ > 0 && job_.intPageNo >= askAtPages_) askToGoOn();
    return;
  }
  slices_.stop();
  spool_ = device_.takeFinishedSpool();
  if (outcome->status != PrintOutcome::Printed || !spool_) {
    spool_.reset();
    emit finished(*outcome);
    return;
  }
  connect(spool_.get(), &PrintSpool::handedOver, this, &PrintRun::handedOver);
  spool_->submit();
}

void PrintRun::askBeforeGoingOn(qint64 pages, std::function<bool()> goOn) {
  askAtPages_ = pages;
  goOn_ = std::move(goOn);
}

// Asked once; no page is printed while the question is open.
void PrintRun::askToGoOn() {
  askAtPages_ = 0;
  slices_.stop();
  // A cancel that arrives while the question is open still holds after a yes, which leaves the
  // flag as it is.
  const bool goOn = !goOn_ || goOn_();
  if (!goOn) job_.blnPrintCancel = true;
  slices_.start();
}

void PrintRun::handedOver(const QString &failure) {
  spool_->setParent(this);
  spool_.release()->deleteLater();  // its signal is still being sent
  if (failure.isEmpty()) emit finished({PrintOutcome::Printed, {}});
  else emit finished({PrintOutcome::Failed, QStringLiteral("印刷できませんでした。\n") + failure});
}

}  // namespace koromi::printing
