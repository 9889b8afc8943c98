#include "ui/app/session.h"

#include "core/document/documentset.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/app/portalinhibitor.h"
#include "ui/app/signalwatcher.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

#include <algorithm>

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

// Whether the prompts of an exit or a session end are up; a request that
// comes meanwhile would stack a second set over them.
bool promptsUp = false;

class PromptsUp {
 public:
  PromptsUp() { promptsUp = true; }
  ~PromptsUp() { promptsUp = false; }
  PromptsUp(const PromptsUp &) = delete;
  PromptsUp &operator=(const PromptsUp &) = delete;
};

bool anyModified(const frmMain &frame) {
  const QList<document::frmEdit *> documents = frame.documents();
  return std::any_of(documents.begin(), documents.end(),
                     [](const document::frmEdit *document) { return document->isModified(); });
}

// The manager's request is answered at once and cannot wait for a long
// save: the log-out is called off, and panel 1 says why until the save ends.
bool callOffForSave(frmMain &frame, SessionRequest &session) {
  using Kind = document::DocumentSet::JobKind;
  document::DocumentSet &documents = frame.edit().documents();
  if (!documents.runs(Kind::Save)) return false;
  session.cancel();
  frame.setPanel1(QStringLiteral("保存中のため、ログアウトを取りやめました。"));
  documents.whenEnded(Kind::Save, nullptr, [&frame] { frame.showActiveCaption(); });
  return true;
}

}  // namespace

void commitSessionData(frmMain &frame, SessionRequest &session) {
  // Nothing to lose: not even the manager's leave to ask is sought, which
  // would hold the other programs' log-out up.
  if (!anyModified(frame) || callOffForSave(frame, session)) return;
  // Where the user cannot be asked, the log-out is called off rather than
  // the manager told that all is kept: while another dialog is up (the
  // exit's prompts, a file dialog), which gets no prompts over it, or where
  // the manager lets no one be asked.
  if (promptsUp || QApplication::activeModalWidget() || !session.allowsInteraction()) {
    session.cancel();
    return;
  }
  PromptsUp up;
  QList<QPointer<document::frmEdit>> discarded;
  const QList<document::frmEdit *> documents = frame.documents();
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    QPointer<document::frmEdit> document = *it;
    if (!document) continue;  // closed while an earlier prompt was up
    if (!document->askToClose()) {
      // Nothing answered No is thrown away: the session goes on as it was.
      session.cancel();
      return;
    }
    if (document && document->isModified()) discarded << document;  // answered No
  }
  // The session manager ends the program next; what the user let go no
  // longer holds that up.
  for (const QPointer<document::frmEdit> &document : discarded)
    if (document) document->discardChanges();
  session.release();
}

void requestExit(frmMain &frame) {
  if (promptsUp) return;
  if (QWidget *modal = QApplication::activeModalWidget()) {
    // Another dialog is up (the prompts of the Exit item, a file dialog):
    // the exit runs once it has closed, not from under it.
    QObject::connect(modal, &QObject::destroyed, &frame, [&frame] { requestExit(frame); },
                     Qt::QueuedConnection);
    return;
  }
  PromptsUp up;
  frame.edit().ExitApplication();
}

// Asked for a session bus where none is named, the D-Bus library would start
// one of its own (X11 autolaunch) that outlives the program.
QDBusConnection desktopSessionBus() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
      (!runtime.isEmpty() && QFileInfo(runtime + u"/bus"_qs).exists()))
    return QDBusConnection::sessionBus();
  return QDBusConnection(u"koromi-no-session-bus"_qs);
}

void handleSessionEnd(QGuiApplication &application, frmMain &frame, const QDBusConnection &bus) {
  // Qt quits no program inside this request; the session manager ends it later.
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &frame,
                   [&frame](QSessionManager &manager) {
                     DesktopSession session(manager);
                     commitSessionData(frame, session);
                   });
  auto *watcher = new SignalWatcher(&frame);
  QObject::connect(watcher, &SignalWatcher::exitRequested, &frame, [&frame] { requestExit(frame); });
  auto *inhibitor = new PortalInhibitor(bus, &frame);
  QObject::connect(&frame, &frmMain::anyDocumentModifiedChanged, inhibitor, &PortalInhibitor::setHeld);
}

}  // namespace koromi::app
