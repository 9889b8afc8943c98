#pragma once
// One print job: the page metrics, the frame of every page (caption and page
// number over a rule at the top, a rule over the application title and
// today's date at the bottom) and the body, broken into lines by CR LF and by
// printed width, with a new page whenever the current one is full.
//
// The job runs on the user-interface thread. Once per line it calls the
// yield hook, in which the UI handles its waiting events; a Cancel button
// there sets blnPrintCancel, and the job abandons itself before the next line.

#include "printing/printerdevice.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace koromi::printing {

// What the job prints, taken when it is made; later edits do not reach it.
struct PrintRequest {
  QString text;  // lines separated by CR LF
  QString fontName;
  float fontSize = 10.5f;  // points
  QString applicationTitle;  // the footer text
};

// What the UI lends the job. Each hook may be left empty.
struct PrintHooks {
  // The caption of the active document, read for every page; nothing when no
  // document is open, and then the last caption read is printed again.
  std::function<std::optional<QString>()> caption = {};
  // Today's date as printed in the footer; the system's short date when empty.
  std::function<QString()> dateText = {};
  // The progress box: blocks (0 to 25) changed.
  std::function<void(int blocks)> progress = {};
  // Handles the UI's waiting events; called once before each line.
  std::function<void()> yield = {};
};

struct PrintOutcome {
  enum Status { Printed, Cancelled, Failed };
  Status status = Printed;
  QString message;  // for Failed, in Japanese
};

inline constexpr int kProgressBlocks = 25;

class PrintJob {
 public:
  PrintJob(PrinterDevice &device, PrintRequest request, PrintHooks hooks = {});

  // The whole job: metrics, the frame of page 1, the body, and EndDoc unless
  // cancelled. A failure of the device or of the metrics abandons the job
  // with KillDoc and is returned, never thrown.
  PrintOutcome run();

  // The steps of run. Each throws PrintFailure when the job cannot go on.
  void InitPrintMetrics();
  void PrintPageFrame();
  // Returns early, after KillDoc, when blnPrintCancel is found set.
  void PrintBodyText();

  // The print state.
  bool blnPrintCancel = false;
  qint32 lngLineHeight = 0;  // p, millimetres
  qint32 lngPageLines = 0;   // L, whole pitches in the printable height
  qint32 lngPageHeight = 0;  // H = L * p
  qint32 lngPrintWidth = 0;  // W, right end of all text and rules
  qint64 intPageNo = 0;      // from 1

 private:
  QString currentCaption();
  QString currentDateText() const;
  void printRightAligned(const QString &text, float y);
  void printBodyLine(QStringView line);
  void reportProgress(qsizetype remaining);

  PrinterDevice &device_;
  PrintRequest request_;
  PrintHooks hooks_;
  QString lastCaption_;
  int blocksShown_ = 0;
};

// The date as the system's short date format writes it.
QString shortDateText(QDate date);

// Blocks of the progress box once `remaining` of `total` characters are left.
int progressBlocks(qsizetype total, qsizetype remaining);

}  // namespace koromi::printing
