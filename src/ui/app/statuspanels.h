#pragma once
// The five panels of the main window's status bar, left to right: the text
// the program writes, the Caps Lock and Num Lock words, today's date and the
// time of day. All but the first keep themselves current.

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QLabel;
class QStatusBar;

namespace koromi::app {

// A time format without its seconds ("HH:mm:ss" -> "HH:mm"): the clock
// shows hours and minutes in every locale.
QString withoutSeconds(const QString &timeFormat);

// Milliseconds from `now` until the next minute, when the clock's text changes.
int msToNextMinute(const QTime &now);

class StatusPanels : public QObject {
  Q_OBJECT

 public:
  // Installs the panels into `bar`; the bar owns them and this object.
  explicit StatusPanels(QStatusBar *bar);

  // Panel 1 shows a text too long for it with "…" in the middle; this gives
  // the whole text.
  void setPanel1Text(const QString &text);
  QString panel1Text() const;
  // The form of the active document's file, shown small after panel 1's
  // text ("UTF-8・LF"); empty for none. `toolTip` gives the form's tooltip
  // each time it is about to show, so that it follows the text's edits.
  void setPanel1Form(const QString &form, std::function<QString()> toolTip = {});
  QString panel1Form() const;

  // Each lock word shows normally while its lock is on and dimmed while off.
  void showLocks(bool capsLock, bool numLock);
  // Where the lock lights cannot be read (Wayland), the key events carry the
  // keyboard's modifier state, locks included: the panels follow each key
  // the program receives.
  void followKeyEvent(const QKeyEvent &event);

  QLabel *panel1() const { return text_; }
  QLabel *panel2() const { return caps_; }
  QLabel *panel3() const { return num_; }
  QLabel *panel4() const { return date_; }
  QLabel *panel5() const { return time_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showPanel1();
  QLabel *addSelfSizedPanel(QStatusBar *bar, const QString &text);
  void showClock();
  void readLocks();

  QStatusBar *bar_;
  QString panel1Text_;
  QLabel *text_;
  QLabel *form_;
  std::function<QString()> formToolTip_;
  QLabel *caps_;
  QLabel *num_;
  QLabel *date_;
  QLabel *time_;
  QTimer clockTick_;
  QTimer lockPoll_;
};

}  // namespace koromi::app
