#pragma once
// How the program hears that it is to end from outside, and answers:
// - a signal (SIGTERM, SIGHUP, SIGINT) runs the exit, with its save prompts
//   newest document first; with nothing modified the program ends at once;
// - the X11 session manager's request to keep the data (log-out, shutdown)
//   asks the same prompts and saves or discards as answered, but closes
//   nothing: a Cancel calls the log-out off with every document still open,
//   otherwise the session manager ends the program afterwards, which then
//   finds nothing modified; where the manager lets no one be asked, a
//   modified document calls the log-out off;
// - where the desktop has no X11 session management, the desktop portal is
//   asked to hold log-out back while a document is modified.

#include <QDBusConnection>

class QGuiApplication;

namespace koromi::app {

class frmMain;

// What the handler needs of the session manager (QSessionManager in the
// program; tests drive one of their own).
class SessionRequest {
 public:
  virtual ~SessionRequest() = default;
  // Whether the user may be asked now; true also claims the right to ask.
  virtual bool allowsInteraction() = 0;
  // Calls the end of the session off; that also ends the asking (a release
  // first would tell the manager that the asking ended without a cancel,
  // which it takes for a yes to the log-out).
  virtual void cancel() = 0;
  // Done asking, and the end of the session may go on.
  virtual void release() = 0;
};

void commitSessionData(frmMain &frame, SessionRequest &session);

// An exit asked for from outside: the exit's save prompts, unless those of
// an earlier request are still up (they answer this one too). While another
// modal dialog is up the exit waits until it has closed.
void requestExit(frmMain &frame);

// The desktop's session bus, or a connection to none where the desktop has
// none running (no bus is started for the program).
QDBusConnection desktopSessionBus();

// Connects the frame to the application's commit-data requests, to the exit
// signals and, on that bus, to the desktop portal.
void handleSessionEnd(QGuiApplication &application, frmMain &frame, const QDBusConnection &bus);

}  // namespace koromi::app
