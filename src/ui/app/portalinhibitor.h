#pragma once
// While a document is modified, the desktop is asked to hold log-out and
// shutdown back: a desktop without X11 session management (Wayland, GNOME)
// asks no program before it ends it. The desktop portal's Inhibit call
// takes the hold and returns a request object; closing that object gives
// the hold up. Every call is asynchronous, and with no session bus or no
// portal nothing happens.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

class QDBusPendingCallWatcher;

namespace koromi::app {

class PortalInhibitor : public QObject {
  Q_OBJECT
 public:
  explicit PortalInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
  ~PortalInhibitor() override;  // gives a hold up

  // Whether the portal holds log-out back for us now.
  bool holds() const { return !handle_.path().isEmpty(); }

 public slots:
  // Log-out is to be held back while held is true.
  void setHeld(bool held);

 private:
  void settle();
  void inhibitAnswered(QDBusPendingCallWatcher *call);
  void release();

  QDBusConnection bus_;
  bool wanted_ = false;
  bool asking_ = false;     // an Inhibit call awaits its answer
  bool unavailable_ = false;  // no portal answers on this bus
  QDBusObjectPath handle_;
};

}  // namespace koromi::app
