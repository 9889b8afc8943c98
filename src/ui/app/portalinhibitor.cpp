#include "ui/app/portalinhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace koromi::app {
namespace {

const QString kPortalService = u"org.freedesktop.portal.Desktop"_qs;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_qs;
constexpr uint kInhibitLogout = 1;

}  // namespace

PortalInhibitor::PortalInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus) {}

PortalInhibitor::~PortalInhibitor() {
  // Leaving the bus ends the hold as well; this gives it up sooner.
  if (holds()) release();
}

void PortalInhibitor::setHeld(bool held) {
  wanted_ = held;
  settle();
}

// One call at a time: a change while Inhibit is on its way is settled once
// its answer came.
void PortalInhibitor::settle() {
  if (asking_ || unavailable_ || !bus_.isConnected()) return;
  if (!wanted_ && holds()) {
    release();
  } else if (wanted_ && !holds()) {
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, u"org.freedesktop.portal.Inhibit"_qs, u"Inhibit"_qs);
    const QVariantMap options{{u"reason"_qs, u"保存されていない文書があります"_qs}};
    inhibit << QString() << kInhibitLogout << options;
    asking_ = true;
    auto *call = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &PortalInhibitor::inhibitAnswered);
  }
}

void PortalInhibitor::inhibitAnswered(QDBusPendingCallWatcher *call) {
  call->deleteLater();
  asking_ = false;
  const QDBusPendingReply<QDBusObjectPath> reply = *call;
  if (reply.isError()) {
    unavailable_ = true;  // no portal, or one without Inhibit: asked once only
    return;
  }
  handle_ = reply.value();
  settle();
}

void PortalInhibitor::release() {
  bus_.asyncCall(QDBusMessage::createMethodCall(kPortalService, handle_.path(),
                                                u"org.freedesktop.portal.Request"_qs, u"Close"_qs));
  handle_ = {};
}

}  // namespace koromi::app
