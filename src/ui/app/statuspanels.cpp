#include "ui/app/statuspanels.h"

#include "ui/app/twips.h"
#include "ui/findopen/displayname.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QSizePolicy>
#include <QStatusBar>

#include <algorithm>
#include <optional>
#include <utility>

#ifdef KOROMI_HAVE_X11
// Xlib's macros (None, Bool, KeyPress...) clash with Qt names: include it last.
#include <X11/XKBlib.h>
#undef KeyPress
#undef KeyRelease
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

// A self-sized panel never gets narrower than its text: the frame rather
// grows to hold the bar.
void keepWholeText(QLabel *panel, int leastWidth) {
  panel->setMinimumWidth(0);
  panel->setMinimumWidth(std::max(leastWidth, panel->sizeHint().width()));
}

// The main window's layout does not count the status bar's panels in its
// minimum width; a bar that says how wide it must be keeps the frame from
// shrinking the panels over each other.
void keepBarWholeWidth(QStatusBar *bar) {
  // Activating an invalidated layout recomputes its inner rows too, which a
  // panel's new width leaves stale.
  bar->layout()->invalidate();
  bar->layout()->activate();
  bar->setMinimumWidth(bar->layout()->totalMinimumSize().width());
}

}  // namespace

QString withoutSeconds(const QString &timeFormat) {
  // The seconds with the separator in front of them ("HH:mm:ss",
  // "H時mm分ss秒").
  static const QRegularExpression seconds(QStringLiteral("[:.]?s+秒?"));
  QString format = timeFormat;
  return format.remove(seconds).trimmed();
}

int msToNextMinute(const QTime &now) { return 60'000 - (now.second() * 1000 + now.msec()); }

StatusPanels::StatusPanels(QStatusBar *bar) : QObject(bar), bar_(bar) {
  // Panel 1 takes the width the others leave; a long text is shortened
  // rather than widening the window.
  text_ = new QLabel(bar);
  text_->setObjectName(QStringLiteral("panel1"));
  text_->installEventFilter(this);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text_->setMinimumWidth(twips(kTextPanelMinTwips, bar));
  const int padding = twips(kPanelPaddingTwips, bar);
  text_->setContentsMargins(padding, 0, padding, 0);
  bar->addWidget(text_, 1);
  // The form sits at the right end of panel 1, in a smaller type, so that
  // the caption beside it stays exactly the path.
  form_ = new QLabel(bar);
  form_->setObjectName(QStringLiteral("panel1Form"));
  QFont small = form_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  form_->setFont(small);
  form_->setContentsMargins(padding, 0, padding, 0);
  form_->installEventFilter(this);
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
  } else if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    qApp->installEventFilter(this);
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
  bar->addPermanentWidget(panel);
  keepWholeText(panel, twips(kPanelMinTwips, panel));
  keepBarWholeWidth(bar);
  return panel;
}

void StatusPanels::setPanel1Text(const QString &text) {
  panel1Text_ = text;
  showPanel1();
}

QString StatusPanels::panel1Text() const { return panel1Text_; }

bool StatusPanels::eventFilter(QObject *watched, QEvent *event) {
  if (watched == text_ && event->type() == QEvent::Resize) showPanel1();
  // The label then shows the tooltip as it stands now.
  if (watched == form_ && event->type() == QEvent::ToolTip)
    form_->setToolTip(formToolTip_ ? formToolTip_() : QString());
  // On Wayland a key event goes to the focused widget, not to the
  // application object; the application's filter sees it on its way there.
  if (watched != text_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
    followKeyEvent(*static_cast<QKeyEvent *>(event));
  return false;
}

void StatusPanels::followKeyEvent(const QKeyEvent &event) {
  // Qt's Wayland keys carry xkb's modifier mask; in the keymaps of every
  // desktop Caps Lock is the "Lock" modifier and Num Lock "Mod2". The state
  // after the lock key itself comes with its release.
  constexpr quint32 kLockMask = 1u << 1;
  constexpr quint32 kMod2Mask = 1u << 4;
  const quint32 mask = event.nativeModifiers();
  showLocks(mask & kLockMask, mask & kMod2Mask);
}

// A control character of a path shows as its symbol, never as a line break.
void StatusPanels::showPanel1() {
  const QString whole = findopen::displayPath(panel1Text_);
  const QString shown = text_->fontMetrics().elidedText(whole, Qt::ElideMiddle, text_->contentsRect().width());
  text_->setText(shown);
  text_->setToolTip(shown == whole ? QString() : whole);
}

// The form is shown whole beside the path, which gives way to it.
void StatusPanels::setPanel1Form(const QString &form, std::function<QString()> toolTip) {
  form_->setText(form);
  formToolTip_ = std::move(toolTip);
  form_->setToolTip(formToolTip_ ? formToolTip_() : QString());
  keepWholeText(form_, 0);
  keepBarWholeWidth(bar_);
}

QString StatusPanels::panel1Form() const { return form_->text(); }

void StatusPanels::showLocks(bool capsLock, bool numLock) {
  // A disabled label draws its text in the palette's dimmed colour.
  caps_->setEnabled(capsLock);
  num_->setEnabled(numLock);
}

void StatusPanels::showClock() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  date_->setText(locale.toString(now.date(), QLocale::ShortFormat));
  time_->setText(locale.toString(now.time(), withoutSeconds(locale.timeFormat(QLocale::ShortFormat))));
  keepWholeText(date_, twips(kPanelMinTwips, date_));
  keepWholeText(time_, twips(kPanelMinTwips, time_));
  keepBarWholeWidth(bar_);
  clockTick_.start(msToNextMinute(now.time()));
}

void StatusPanels::readLocks() {
  if (const auto locks = keyboardLocks()) showLocks(locks->capsLock, locks->numLock);
}

}  // namespace koromi::app
