/*
 * Apart from KillDoc, each device call first goes through record, which logs it and may throw, and
 * only then changes position, style, page or job state, so a failing call leaves that state as it
 * was. Print, Line and NewPage open a job on demand through beginOutput; EndDoc or KillDoc closes
 * it. The log and its query flags grow in step, which lets commands() drop measurements and reads.
 */
#include "core/printing/recordingdevice.h"

namespace koromi::printing {

namespace {

// Nine significant digits tell any two floats apart, while 10.5 still reads as 10.5.
QString number(float value) { return QString::number(double(value), 'g', 9); }

QString quoted(QStringView text) { return u'"' + text.toString() + u'"'; }

QString flag(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

RecordingDevice::RecordingDevice(RecordingRule rule) : rule_(rule) {}

void RecordingDevice::record(QString entry, bool query) {
  // The countdown drops only on entries that start with failOp_, and at 0 the test is off again,
  // so one failAt gives at most one failure.
  if (failCountdown_ > 0 && entry.startsWith(failOp_) && --failCountdown_ == 0) {
    log_.append(entry + QStringLiteral(" (fails)"));
    // A failed query is filed as a command, so it shows up in commands().
    isQuery_.push_back(false);
    throw PrintFailure(QStringLiteral("記録用プリンターが失敗しました。"));
  }
  log_.append(std::move(entry));
  isQuery_.push_back(query);
}

void RecordingDevice::beginOutput() {
  if (jobOpen_) return;
  jobOpen_ = true;
  // Page numbers restart with each job, while printed_ keeps the texts of earlier jobs.
  page_ = 1;
  ++jobsBegun_;
}

void RecordingDevice::setFontName(const QString &face) { record(QStringLiteral("Font.Name = ") + face); }

void RecordingDevice::setFontSize(float points) { record(QStringLiteral("Font.Size = ") + number(points)); }

void RecordingDevice::setFontBold(bool bold) {
  record(QStringLiteral("Font.Bold = ") + flag(bold));
  bold_ = bold;
}

void RecordingDevice::setFontItalic(bool italic) {
  record(QStringLiteral("Font.Italic = ") + flag(italic));
  italic_ = italic;
}

void RecordingDevice::setScaleMode(ScaleMode mode) {
  record(QStringLiteral("ScaleMode = ") + QString::number(int(mode)));
}

float RecordingDevice::ScaleWidth() {
  record(QStringLiteral("ScaleWidth"), true);
  return rule_.scaleWidth;
}

float RecordingDevice::ScaleHeight() {
  record(QStringLiteral("ScaleHeight"), true);
  return rule_.scaleHeight;
}

float RecordingDevice::TextWidth(QStringView text) {
  record(QStringLiteral("TextWidth ") + quoted(text), true);
  float width = 0;
  // With the default rule "Aあ" measures 2 + 4 = 6; a surrogate pair counts as two wide units.
  for (QChar unit : text) width += unit.unicode() < 0x100 ? rule_.narrowWidth : rule_.wideWidth;
  return width;
}

float RecordingDevice::TextHeight(QStringView text) {
  record(QStringLiteral("TextHeight ") + quoted(text), true);
  return rule_.lineHeight;
}

float RecordingDevice::CurrentX() {
  record(QStringLiteral("read CurrentX"), true);
  return x_;
}

float RecordingDevice::CurrentY() {
  record(QStringLiteral("read CurrentY"), true);
  return y_;
}

void RecordingDevice::setCurrentX(float x) {
  record(QStringLiteral("CurrentX = ") + number(x));
  x_ = x;
}

void RecordingDevice::setCurrentY(float y) {
  record(QStringLiteral("CurrentY = ") + number(y));
  y_ = y;
}

void RecordingDevice::setDrawWidth(int dots) { record(QStringLiteral("DrawWidth = ") + QString::number(dots)); }

void RecordingDevice::Print(QStringView text) {
  record(QStringLiteral("Print ") + quoted(text) + QStringLiteral(" at (") + number(x_) + QStringLiteral(", ") + number(y_) + u')');
  beginOutput();
  printed_.push_back({text.toString(), x_, y_, bold_, italic_, page_});
  // Only y moves on: after a Print at (10, 5) with line height 4 the position is (10, 9).
  y_ += rule_.lineHeight;
}

void RecordingDevice::Line(float x1, float y1, float x2, float y2, DeviceColour colour) {
  record(QStringLiteral("Line (") + number(x1) + QStringLiteral(", ") + number(y1) + QStringLiteral(")-(") + number(x2) + QStringLiteral(", ") + number(y2) +
         QStringLiteral("), ") + QString::number(colour));
  beginOutput();
}

void RecordingDevice::NewPage() {
  record(QStringLiteral("NewPage"));
  beginOutput();
  ++page_;
  x_ = 0;
  y_ = 0;
}

void RecordingDevice::EndDoc() {
  record(QStringLiteral("EndDoc"));
  jobOpen_ = false;
}

void RecordingDevice::KillDoc() noexcept {
  // Bypasses record, because a throw would terminate the program in a noexcept function; failAt
  // therefore has no effect here.
  log_.append(QStringLiteral("KillDoc"));
  isQuery_.push_back(false);
  jobOpen_ = false;
}

QStringList RecordingDevice::commands() const {
  QStringList result;
  for (qsizetype i = 0; i < log_.size(); ++i)
    if (!isQuery_[size_t(i)]) result.append(log_[i]);
  return result;
}

void RecordingDevice::failAt(const QString &op, int occurrence) {
  failOp_ = op;
  failCountdown_ = occurrence;
}

}  // namespace koromi::printing
