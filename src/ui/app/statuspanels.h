#pragma once
// The five panels of the main window's status bar, left to right: the text
// the program writes, the Caps Lock and Num Lock words, today's date and the
// time of day. All but the first keep themselves current.

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace koromi::app {

// Milliseconds from `now` until a clock shown in `timeFormat` changes its
// text: the next minute, or the next second where the format shows seconds.
int msToNextClockChange(const QTime &now, const QString &timeFormat);

class StatusPanels : public QObject {
  Q_OBJECT

 public:
  // Installs the panels into `bar`; the bar owns them and this object.
  explicit StatusPanels(QStatusBar *bar);

  void setPanel1Text(const QString &text);
  QString panel1Text() const;
  // The form of the active document's file, shown small after panel 1's
  // text ("UTF-8・LF"); empty for none.
  void setPanel1Form(const QString &form);
  QString panel1Form() const;

  // Each lock word shows normally while its lock is on and dimmed while off.
  void showLocks(bool capsLock, bool numLock);

  QLabel *panel1() const { return text_; }
  QLabel *panel2() const { return caps_; }
  QLabel *panel3() const { return num_; }
  QLabel *panel4() const { return date_; }
  QLabel *panel5() const { return time_; }

 private:
  QLabel *addSelfSizedPanel(QStatusBar *bar, const QString &text);
  void showClock();
  void readLocks();

  QLabel *text_;
  QLabel *form_;
  QLabel *caps_;
  QLabel *num_;
  QLabel *date_;
  QLabel *time_;
  QTimer clockTick_;
  QTimer lockPoll_;
};

}  // namespace koromi::app
