#pragma once
// One print job: the page metrics, the frame of every page (caption and page
// number over a rule at the top, a rule over the application title and
// today's date at the bottom) and the body, broken into lines at every line
// break (LF or CR LF) and by printed width, with a new page whenever the current one is full.
//
// The job runs a page at a time (runSlice), so that the user interface
// handles its events between pages: a Cancel button there sets
// blnPrintCancel, and the job abandons itself before its next page.

#include "core/printing/linebreaker.h"
#include "core/printing/pagerangedevice.h"
#include "core/printing/pageset.h"
#include "core/printing/printerdevice.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace koromi::printing {

// What the job prints, taken when it is made; later edits do not reach it.
struct PrintRequest {
  QString text;  // lines separated by CR LF or LF; a lone CR is a character
  QString fontName;
  float fontSize = 10.5f;  // points
  QString applicationTitle;  // the footer text
  PageSet pages = {};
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

  PrintJob(const PrintJob &) = delete;
  PrintJob &operator=(const PrintJob &) = delete;

  // The next slice of the job: the first sets up the metrics and prints the
  // frame of page 1, each prints the body up to the end of one page; the
  // last ends the job with EndDoc. Returns the outcome once the job is over.
  // blnPrintCancel found set abandons the job with KillDoc before anything
  // more is printed. A failure of the device or of the metrics abandons the
  // job with KillDoc and is returned, never thrown.
  std::optional<PrintOutcome> runSlice();
  // Every slice at once.
  PrintOutcome run();

  // The steps of a slice. Each throws PrintFailure when the job cannot go on.
  void InitPrintMetrics();
  void PrintPageFrame();
  // Body lines until the current page is full, after a new page first when
  // the last one is; false once the text or the page range is used up.
  bool PrintBodyPage();

  // The print state.
  bool blnPrintCancel = false;
  qint32 lngLineHeight = 0;  // p, millimetres
  qint32 lngPageLines = 0;   // L, whole pitches in the printable height
  qint32 lngPageHeight = 0;  // H = L * p
  qint32 lngPrintWidth = 0;  // W, right end of all text and rules
  qint64 intPageNo = 0;      // from 1

 private:
  void begin();
  PrintOutcome end();
  bool lastPageDone() const;
  QString currentCaption();
  QString currentDateText() const;
  void printRightAligned(const QString &text, float y);
  void printBodyLine(QStringView line);
  void reportProgress(qsizetype remaining);

  PrintRequest request_;
  PrintHooks hooks_;
  PageRangeDevice pages_;
  PrinterDevice &device_;  // pages_: only the pages of the range reach the printer
  LineBreaker breaker_;
  qsizetype pos_ = 0;  // where the body goes on
  bool begun_ = false;
  bool pageOneOpen_ = false;  // page 1 is set up and its lines not yet printed
  QString lastCaption_;
  int blocksShown_ = 0;
};

// The date as the system's short date format writes it.
QString shortDateText(QDate date);

// Blocks of the progress box once `remaining` of `total` characters are left.
int progressBlocks(qsizetype total, qsizetype remaining);

}  // namespace koromi::printing
