#include "app/statuspanels.h"

#include "app/twips.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QSizePolicy>
#include <QStatusBar>

#include <optional>

#ifdef KOROMI_HAVE_X11
// Xlib's macros (None, Bool, KeyPress...) clash with Qt names: include it last.
#include <X11/XKBlib.h>
#endif

namespace koromi::app {
namespace {

constexpr int kTextPanelMinTwips = 1440;
constexpr int kPanelMinTwips = 100;
constexpr int kPanelPaddingTwips = 45;
constexpr int kLockPollMs = 250;

struct LockStates {
  bool capsLock;
  bool numLock;
};

#ifdef KOROMI_HAVE_X11
bool indicatorOn(Display *display, const char *name) {
  const Atom atom = XInternAtom(display, name, True);
  Bool on = False;
  return atom != 0 && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}
#endif

// The keyboard's lock lights, where the platform lets us read them.
std::optional<LockStates> keyboardLocks() {
#ifdef KOROMI_HAVE_X11
  const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->display())
    return LockStates{indicatorOn(x11->display(), "Caps Lock"), indicatorOn(x11->display(), "Num Lock")};
#endif
  return std::nullopt;
}

}  // namespace

int msToNextClockChange(const QTime &now, const QString &timeFormat) {
  // The C locale's short time is "HH:mm:ss"; a minute's tick would leave its
  // seconds standing still.
  if (timeFormat.contains(QLatin1Char('s'))) return 1000 - now.msec();
  return 60'000 - (now.second() * 1000 + now.msec());
}

StatusPanels::StatusPanels(QStatusBar *bar) : QObject(bar) {
  // Panel 1 takes the width the others leave; a long text is cut off rather
  // than widening the window.
  text_ = new QLabel(bar);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text_->setMinimumWidth(twips(kTextPanelMinTwips, bar));
  const int padding = twips(kPanelPaddingTwips, bar);
  text_->setContentsMargins(padding, 0, padding, 0);
  bar->addWidget(text_, 1);
  // The form sits at the right end of panel 1, in a smaller type, so that
  // the caption beside it stays exactly the path.
  form_ = new QLabel(bar);
  QFont small = form_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  form_->setFont(small);
  form_->setContentsMargins(padding, 0, padding, 0);
  bar->addWidget(form_);

  caps_ = addSelfSizedPanel(bar, QStringLiteral("CAPS"));
  num_ = addSelfSizedPanel(bar, QStringLiteral("NUM"));
  date_ = addSelfSizedPanel(bar, QString());
  time_ = addSelfSizedPanel(bar, QString());

  showLocks(false, false);
  readLocks();
  if (keyboardLocks()) {
    connect(&lockPoll_, &QTimer::timeout, this, &StatusPanels::readLocks);
    lockPoll_.start(kLockPollMs);
  }

  clockTick_.setSingleShot(true);
  clockTick_.setTimerType(Qt::PreciseTimer);  // a coarse timer may be seconds late
  connect(&clockTick_, &QTimer::timeout, this, &StatusPanels::showClock);
  showClock();
}

QLabel *StatusPanels::addSelfSizedPanel(QStatusBar *bar, const QString &text) {
  auto *panel = new QLabel(text, bar);
  panel->setAlignment(Qt::AlignCenter);
  const int padding = twips(kPanelPaddingTwips, bar);
  panel->setContentsMargins(padding, 0, padding, 0);
  panel->setMinimumWidth(twips(kPanelMinTwips, bar));
  bar->addPermanentWidget(panel);
  return panel;
}

void StatusPanels::setPanel1Text(const QString &text) { text_->setText(text); }

QString StatusPanels::panel1Text() const { return text_->text(); }

void StatusPanels::setPanel1Form(const QString &form) { form_->setText(form); }

QString StatusPanels::panel1Form() const { return form_->text(); }

void StatusPanels::showLocks(bool capsLock, bool numLock) {
  // A disabled label draws its text in the palette's dimmed colour.
  caps_->setEnabled(capsLock);
  num_->setEnabled(numLock);
}

void StatusPanels::showClock() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  date_->setText(locale.toString(now.date(), QLocale::ShortFormat));
  time_->setText(locale.toString(now.time(), QLocale::ShortFormat));
  clockTick_.start(msToNextClockChange(now.time(), locale.timeFormat(QLocale::ShortFormat)));
}

void StatusPanels::readLocks() {
  if (const auto locks = keyboardLocks()) showLocks(locks->capsLock, locks->numLock);
}

}  // namespace koromi::app
