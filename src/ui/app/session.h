#pragma once
// The end of the desktop session (log-out, shutdown): the session manager
// asks every program to keep its data. Here that runs the exit's save
// prompts, newest document first; a Cancel in one calls the log-out off
// where the session manager lets the user be asked at all. Where it does
// not, nothing is saved or thrown away behind the user's back: the
// documents stay as they are.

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
  // Calls the end of the session off.
  virtual void cancel() = 0;
  // Done asking.
  virtual void release() = 0;
};

void commitSessionData(frmMain &frame, SessionRequest &session);

// Answers the application's commit-data requests with commitSessionData.
void handleSessionEnd(QGuiApplication &application, frmMain &frame);

}  // namespace koromi::app
