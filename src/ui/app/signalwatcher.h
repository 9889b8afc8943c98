#pragma once
// The signals that ask the program to end: SIGTERM (a shutdown, the session
// manager, kill), SIGHUP (its terminal closed) and SIGINT (Ctrl+C). One may
// arrive between any two instructions, so its handler only writes the
// signal's number into a pipe; the event loop reads it there and tells
// exitRequested, where the exit can ask its questions as from the menu.

#include <QObject>

class QSocketNotifier;

namespace koromi::app {

class SignalWatcher : public QObject {
  Q_OBJECT
 public:
  // At most one watcher lives at a time.
  explicit SignalWatcher(QObject *parent = nullptr);
  // The signals' earlier handling comes back.
  ~SignalWatcher() override;

  SignalWatcher(const SignalWatcher &) = delete;
  SignalWatcher &operator=(const SignalWatcher &) = delete;

 signals:
  void exitRequested(int signalNumber);

 private:
  void readPipe();

  QSocketNotifier *notifier_ = nullptr;
};

}  // namespace koromi::app
