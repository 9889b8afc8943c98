// The hold on log-out, against a portal of our own on a private session bus
// (a real dbus-daemon): it records what the program asks of it.

#include "ui/app/portalinhibitor.h"
#include "ui/app/session.h"

#include "framefixture.h"

#include <QApplication>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace koromi::test {

// One list takes the entries of both kinds, so their order is the order in which the calls
// arrived. A Close entry leaves window, flags and options empty; its handle is what ties it to the
// Inhibit that returned the same path.
struct PortalCall {
  QString method;  // "Inhibit" or "Close"
  QString window;
  uint flags = 0;
  QVariantMap options;
  QString handle;  // the request object returned or closed
};

// Stands at the path that Inhibit returned. The class info gives the interface name under which
// the slot is exported, so a Close sent to that interface on that path ends up here.
class FakeRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
 public:
  FakeRequest(QString handle, std::vector<PortalCall> &calls)
      : handle_(std::move(handle)), calls_(calls) {}
 public slots:
  void Close() { calls_.push_back({u"Close"_qs, {}, 0, {}, handle_}); }

 private:
  QString handle_;
  // Refers to the portal's own list, so a request must not outlive it. FakePortal declares calls
  // before requests_, which destroys the requests first.
  std::vector<PortalCall> &calls_;
};

class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}
  std::vector<PortalCall> calls;
 public slots:
  QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options) {
    // The counter goes up before it is used, so the first handle ends in /1 and the second in /2.
    // Distinct paths let a test tell which hold was closed.
    const QString handle = u"/org/freedesktop/portal/desktop/request/koromi/%1"_qs.arg(++made_);
    auto request = std::make_unique<FakeRequest>(handle, calls);
    // Registered before the handle is returned: a caller may send Close as soon as it has the
    // reply, and the object must be there by then. Registering takes no ownership, which is why
    // requests_ keeps it.
    bus_.registerObject(handle, request.get(), QDBusConnection::ExportAllSlots);
    requests_.push_back(std::move(request));
    calls.push_back({u"Inhibit"_qs, window, flags, options, handle});
    return QDBusObjectPath(handle);
  }

 private:
  QDBusConnection bus_;
  int made_ = 0;
  std::vector<std::unique_ptr<FakeRequest>> requests_;
};

namespace {

// Runs the event loop, letting it wait and go idle as in the program, until
// done or ten seconds have passed.
bool runUntil(const std::function<bool()> &done) {
  const QDeadlineTimer deadline(10'000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    // Ends each turn of the loop after about 5 ms, so done is looked at again even when no event
    // arrives.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs the event loop for a while, for what must not happen.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A dbus-daemon of its own for the test, stopped at its end.
class PrivateBus {
 public:
  // On failure this returns early with address_ empty. That is what started() reports, and the
  // fixture then skips the test.
  PrivateBus() {
    if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()) return;
    daemon_.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--nopidfile"_qs,
                                      u"--print-address=1"_qs});
    // The daemon writes its address to standard output (descriptor 1), so the first readable line
    // is the address to connect to.
    if (!daemon_.waitForStarted(10'000) || !daemon_.waitForReadyRead(10'000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Connections opened by name stay in Qt's global table until they are dropped by name, so they
    // are given up here while the daemon still runs.
    for (const QString &name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(10'000);
  }
  bool started() const { return !address_.isEmpty(); }
  QDBusConnection connect(const QString &name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

class PortalHold : public FrameTest {
 protected:
  void SetUp() override {
    // A skip leaves SetUp at once, with portal still null; TearDown runs all the same and checks
    // for that.
    if (!bus.started()) GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    FrameTest::SetUp();
    portalBus = bus.connect(u"koromi-fake-portal"_qs);
    portal = std::make_unique<FakePortal>(portalBus);
    ASSERT_TRUE(portalBus.registerService(u"org.freedesktop.portal.Desktop"_qs));
    ASSERT_TRUE(portalBus.registerObject(u"/org/freedesktop/portal/desktop"_qs, portal.get(),
                                         QDBusConnection::ExportAllSlots));
    // A second connection of its own, so that the program's calls pass through the daemon as they
    // would between two processes.
    programBus = bus.connect(u"koromi-program"_qs);
    ASSERT_TRUE(programBus.isConnected());
  }
  void TearDown() override {
    // The frame's teardown comes first, while the portal is still there to receive what it sends.
    FrameTest::TearDown();
    if (portal) runFor(50);  // lets the last calls arrive before the bus goes
  }
  size_t countOf(const QString &method) const {
    return size_t(std::count_if(portal->calls.begin(), portal->calls.end(),
                                [&](const PortalCall &c) { return c.method == method; }));
  }

  // Declared first and so destroyed last: the portal and both connection objects are gone before
  // the daemon is stopped.
  PrivateBus bus;
  // A connection has no default constructor; the name is a placeholder until SetUp assigns the
  // real one.
  QDBusConnection portalBus{u"unused"_qs};
  QDBusConnection programBus{u"unused"_qs};
  std::unique_ptr<FakePortal> portal;
};

TEST_F(PortalHold, AModifiedDocumentHoldsLogOutBackUntilItIsSaved) {
  app::handleSessionEnd(*qApp, *frame, programBus);
  runFor(100);
  EXPECT_TRUE(portal->calls.empty()) << "an unmodified document holds nothing back";

  document::frmEdit *document = active();
  document->txtEdit->setText(u"保存する文"_qs);
  ASSERT_TRUE(runUntil([&] { return countOf(u"Inhibit"_qs) == 1; }));
  const PortalCall inhibit = portal->calls[0];
  EXPECT_EQ(inhibit.flags, 1u);  // log-out
  EXPECT_EQ(inhibit.options.value(u"reason"_qs).toString(), u"保存されていない文書があります"_qs);
  EXPECT_EQ(inhibit.window, QString());

  // A second modified document needs no second hold.
  frame->edit().NewDocument();
  active()->txtEdit->setText(u"二つ目"_qs);
  runFor(100);
  EXPECT_EQ(countOf(u"Inhibit"_qs), 1u);
  // Leaves the first document as the only modified one, so that saving it is what must bring the
  // Close.
  active()->discardChanges();  // as if saved

  document->setCaption(path(u"文.txt"_qs));
  ASSERT_TRUE(frame->edit().SaveDocument(*document));
  ASSERT_TRUE(runUntil([&] { return countOf(u"Close"_qs) == 1; }));
  EXPECT_EQ(portal->calls.back().handle, inhibit.handle);

  // Modified again: a new hold.
  document->txtEdit->setText(u"もう一度"_qs);
  ASSERT_TRUE(runUntil([&] { return countOf(u"Inhibit"_qs) == 2; }));
}

TEST_F(PortalHold, ClosingTheLastModifiedDocumentGivesTheHoldUp) {
  app::handleSessionEnd(*qApp, *frame, programBus);
  active()->txtEdit->setText(u"捨てる文"_qs);
  ASSERT_TRUE(runUntil([&] { return countOf(u"Inhibit"_qs) == 1; }));
  dialogs.message(app::MsgAnswer::No);
  active()->parentWidget()->close();
  ASSERT_TRUE(runUntil([&] { return countOf(u"Close"_qs) == 1; }));
}

TEST_F(PortalHold, AChangeWhileTheHoldIsAskedForIsSettledByItsAnswer) {
  app::PortalInhibitor inhibitor(programBus);
  inhibitor.setHeld(true);
  // No event loop runs between the two calls, so the handle is not known yet and Close can only be
  // sent once the reply has brought it.
  inhibitor.setHeld(false);  // before the portal answered
  ASSERT_TRUE(runUntil([&] { return countOf(u"Close"_qs) == 1; }));
  EXPECT_FALSE(inhibitor.holds());
  // Exactly one Inhibit and one Close: the change of mind neither drops the request unclosed nor
  // asks again.
  ASSERT_EQ(portal->calls.size(), 2u);
  EXPECT_EQ(portal->calls[1].handle, portal->calls[0].handle);
}

TEST_F(PortalHold, WithoutAPortalNothingHappens) {
  // Only the name is given up. The bus stays connected, so the program's call fails for want of an
  // owner and not for want of a bus.
  portalBus.unregisterService(u"org.freedesktop.portal.Desktop"_qs);
  app::PortalInhibitor inhibitor(programBus);
  inhibitor.setHeld(true);
  runFor(200);
  EXPECT_FALSE(inhibitor.holds());
  // Dropping and asking again after a failed attempt must be just as quiet.
  inhibitor.setHeld(false);
  inhibitor.setHeld(true);
  runFor(100);
  EXPECT_TRUE(portal->calls.empty());
}

}  // namespace
}  // namespace koromi::test

#include "session_portal_test.moc"
