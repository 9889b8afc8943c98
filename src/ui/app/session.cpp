#include "ui/app/session.h"

#include "ui/app/frmmain.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace koromi::app {
namespace {

class DesktopSession : public SessionRequest {
 public:
  explicit DesktopSession(QSessionManager &manager) : manager_(manager) {}
  bool allowsInteraction() override { return manager_.allowsInteraction(); }
  void cancel() override { manager_.cancel(); }
  void release() override { manager_.release(); }

 private:
  QSessionManager &manager_;
};

}  // namespace

void commitSessionData(frmMain &frame, SessionRequest &session) {
  if (!session.allowsInteraction()) return;
  frame.edit().ExitApplication();
  if (!frame.programEnded()) session.cancel();  // a document refused to close
  session.release();
}

void handleSessionEnd(QGuiApplication &application, frmMain &frame) {
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &frame,
                   [&frame](QSessionManager &manager) {
                     DesktopSession session(manager);
                     commitSessionData(frame, session);
                   });
}

}  // namespace koromi::app
