#pragma once
// A job for a system print queue is painted into a private temporary PDF and
// handed to the queue with lp only once it is complete. Qt's CUPS engine
// cannot abort a job (ending its painter submits what it has), so this is
// how an abandoned job never reaches the printer: its file is deleted.

#include "ui/printing/pdffile.h"

#include <QObject>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace koromi::printing {

// Whether the printer sends its output to a system print queue.
bool printsToQueue(const QPrinter &printer);

// What lp is told about a job, taken from the queue's printer at its start.
struct QueueOrder {
  QString queue;
  int copies = 1;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  bool collate = false;
  QString media;  // the paper's name for CUPS; empty for a custom size
  QString title;

  static QueueOrder of(const QPrinter &printer, const QString &fallbackTitle);
};

// lp's arguments (never a shell line) that print `file` as ordered.
QStringList lpArguments(const QueueOrder &order, const QString &file);

class PrintSpool : public QObject {
  Q_OBJECT
 public:
  // A new temporary file in QDir::tempPath(), readable by this user only,
  // for the job's PDF. Throws PrintFailure when the file cannot be made.
  // The file is deleted with the spool, handed over or not.
  PrintSpool(QueueOrder order, QString lpProgram, PdfFileCalls calls = PdfFileCalls::system());
  // A spool whose lp still runs waits for it, so that a job being handed
  // over when the program ends still reaches the queue.
  ~PrintSpool() override;

  PdfFile &file() { return *file_; }
  QString fileName() const { return file_->fileName(); }

  // Hands the file, once finished, to the queue; lp runs on its own and handedOver
  // tells how it ended.
  void submit();
  // Stops lp; the job counts as not handed over and handedOver is not sent.
  void abandon();

 signals:
  // Empty when the queue took the job; otherwise why not, with lp's words.
  void handedOver(const QString &failure);

 private:
  void lpFinished(int exitCode, QProcess::ExitStatus status);
  void lpError(QProcess::ProcessError error);
  void fail(const QString &detail);

  QueueOrder order_;
  QString lpProgram_;
  std::unique_ptr<PdfFile> file_;
  QProcess lp_;
  QTimer patience_;
};

}  // namespace koromi::printing
