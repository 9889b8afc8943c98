#pragma once
// A printer device that prints nothing: it logs every call with its
// arguments and measures text by a fixed rule, so that page layout can be
// checked exactly.

#include "core/printing/printerdevice.h"

#include <QStringList>

#include <vector>

namespace koromi::printing {

struct RecordingRule {
  float scaleWidth = 190;
  float scaleHeight = 277;
  float lineHeight = 4;   // TextHeight of any text, and the advance of Print
  float narrowWidth = 2;  // each UTF-16 unit below U+0100
  float wideWidth = 4;    // each other UTF-16 unit
};

// One Print call: where and how the text went.
struct PrintedText {
  QString text;
  float x = 0;
  float y = 0;
  bool bold = false;
  bool italic = false;
  int page = 1;  // within its job
};

class RecordingDevice : public PrinterDevice {
 public:
  explicit RecordingDevice(RecordingRule rule = {});

  void setFontName(const QString &face) override;
  void setFontSize(float points) override;
  void setFontBold(bool bold) override;
  void setFontItalic(bool italic) override;
  void setScaleMode(ScaleMode mode) override;
  float ScaleWidth() override;
  float ScaleHeight() override;
  float TextWidth(QStringView text) override;
  float TextHeight(QStringView text) override;
  float CurrentX() override;
  float CurrentY() override;
  void setCurrentX(float x) override;
  void setCurrentY(float y) override;
  void setDrawWidth(int dots) override;
  void Print(QStringView text) override;
  void Line(float x1, float y1, float x2, float y2, DeviceColour colour) override;
  void NewPage() override;
  void EndDoc() override;
  void KillDoc() noexcept override;

  // Every call, e.g. `CurrentX = 10`, `TextWidth "A"`, `Print "abc" at (10, 5)`.
  const QStringList &log() const { return log_; }
  // The calls that change something: the log without measurements and reads.
  QStringList commands() const;

  // Makes the nth call (from 1) whose log entry starts with op throw.
  void failAt(const QString &op, int occurrence = 1);

  const std::vector<PrintedText> &printed() const { return printed_; }

  bool jobOpen() const { return jobOpen_; }
  int jobsBegun() const { return jobsBegun_; }

 private:
  void record(QString entry, bool query = false);
  void beginOutput();

  RecordingRule rule_;
  float x_ = 0;
  float y_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  int page_ = 1;
  std::vector<PrintedText> printed_;
  bool jobOpen_ = false;
  int jobsBegun_ = 0;
  QStringList log_;
  std::vector<bool> isQuery_;
  QString failOp_;
  int failCountdown_ = 0;
};

}  // namespace koromi::printing
