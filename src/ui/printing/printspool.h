#pragma once
// A job for a system print queue is painted into a private temporary PDF and
// handed to the queue with lp only once it is complete. Qt's CUPS engine
// cannot abort a job (ending its painter submits what it has), so this is
// how an abandoned job never reaches the printer: its file is deleted.

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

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

class PrintSpool {
 public:
  // A PDF printer on a new temporary file in QDir::tempPath(), with the
  // page layout, resolution, colour mode and full-page setting of `printer`,
  // so that the job is laid out and measured exactly as on the printer.
  // Throws PrintFailure when the file cannot be made.
  // The file is deleted with the spool, submitted or not.
  PrintSpool(const QPrinter &printer, QueueOrder order, QString lpProgram);

  PrintSpool(const PrintSpool &) = delete;
  PrintSpool &operator=(const PrintSpool &) = delete;

  QPrinter &pdf() { return pdf_; }
  QString fileName() const { return file_.fileName(); }

  // Hands the finished file to the queue and waits for lp. Throws
  // PrintFailure, with lp's own words, when lp cannot take the job.
  void submit();

 private:
  QueueOrder order_;
  QString lpProgram_;
  QTemporaryFile file_;  // outlives pdf_, which writes it
  QPrinter pdf_{QPrinter::HighResolution};
};

}  // namespace koromi::printing
