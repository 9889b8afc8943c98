/*
 * Checks the five status bar panels: their layout, the shortened text of the first, the lock words
 * and the clock. Most tests use a bare status bar, which layOut sizes and lays out at once, so
 * widths can be read without an event loop. The lock words are driven in three ways: directly
 * through showLocks, by key events handed to the panels, and through the application's event
 * filter. The last test repeats the fit check in a real frame under several locales, since the
 * date and time texts, and with them the panel widths, depend on the locale.
 */
#include "ui/app/statuspanels.h"

#include "ui/app/frmmain.h"
#include "ui/app/twips.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>

namespace koromi::app {
namespace {

class StatusPanelsTest : public ::testing::Test {
 protected:
  QStatusBar bar;
  // Built on the bar, so bar is declared before it.
  StatusPanels *panels = new StatusPanels(&bar);

  QList<QLabel *> all() const {
    return {panels->panel1(), panels->panel2(), panels->panel3(), panels->panel4(), panels->panel5()};
  }

  void layOut(int width) {
    bar.resize(width, 30);
    bar.show();
    // Sets the geometry now; otherwise the panels would keep their old places until the event loop
    // handled the layout request.
    bar.layout()->activate();
  }
};

QString shortDate(const QDateTime &t) { return QLocale().toString(t.date(), QLocale::ShortFormat); }
// Takes the seconds out of the locale's own short format, so the expected text is right also in
// locales whose short time has them.
QString shortTime(const QDateTime &t) {
  return QLocale().toString(t.time(), withoutSeconds(QLocale().timeFormat(QLocale::ShortFormat)));
}

TEST_F(StatusPanelsTest, FivePanelsSitLeftToRight) {
  layOut(800);
  const QList<QLabel *> labels = all();
  for (int i = 0; i < labels.size(); ++i) {
    ASSERT_NE(labels[i], nullptr);
    EXPECT_EQ(labels[i]->parentWidget(), &bar);
    EXPECT_TRUE(labels[i]->isVisible()) << "panel " << i + 1;
    if (i > 0) {
      // right() is the last pixel inside a panel: one at 0 with width 100 has right() 99, so a
      // neighbour starting at 100 passes and one starting at 99 fails.
      EXPECT_LT(labels[i - 1]->geometry().right(), labels[i]->geometry().left()) << "panel " << i + 1;
    }
  }
}

TEST_F(StatusPanelsTest, FirstPanelTakesTheSpareWidthAndKeepsItsMinimum) {
  layOut(800);
  const int others = panels->panel2()->width() + panels->panel3()->width() + panels->panel4()->width() +
                     panels->panel5()->width();
  EXPECT_GT(panels->panel1()->width(), others);
  EXPECT_GE(panels->panel1()->minimumWidth(), twips(1440, &bar));
  // Leaves out panel 1, which was held to its larger minimum above.
  for (QLabel *panel : all().mid(1)) EXPECT_GE(panel->width(), twips(100, &bar));
}

TEST_F(StatusPanelsTest, FirstPanelShowsOnlyWhatTheProgramWrites) {
  EXPECT_EQ(panels->panel1Text(), QString());
  panels->setPanel1Text(QStringLiteral("(無題)"));
  EXPECT_EQ(panels->panel1Text(), QStringLiteral("(無題)"));
  EXPECT_EQ(panels->panel1()->text(), QStringLiteral("(無題)"));
}

TEST_F(StatusPanelsTest, LongFirstPanelTextDoesNotWidenTheBar) {
  const int before = bar.minimumSizeHint().width();
  // The piece has 14 characters, so this is a text of 560. If the label's size hint followed its
  // text, the bar, and with it the window, could not be made narrower than that.
  panels->setPanel1Text(QStringLiteral("/home/user/文書/").repeated(40));
  EXPECT_EQ(bar.minimumSizeHint().width(), before);
}

TEST_F(StatusPanelsTest, LockWordsArePresentAndDimmedWhileOff) {
  EXPECT_EQ(panels->panel2()->text(), QStringLiteral("CAPS"));
  EXPECT_EQ(panels->panel3()->text(), QStringLiteral("NUM"));
  // The offscreen platform has no lock lights to read: both stay off.
  EXPECT_FALSE(panels->panel2()->isEnabled());
  EXPECT_FALSE(panels->panel3()->isEnabled());

  panels->showLocks(true, false);
  EXPECT_TRUE(panels->panel2()->isEnabled());
  EXPECT_FALSE(panels->panel3()->isEnabled());
  panels->showLocks(false, true);
  EXPECT_FALSE(panels->panel2()->isEnabled());
  EXPECT_TRUE(panels->panel3()->isEnabled());
}

TEST_F(StatusPanelsTest, LockWordsFollowTheModifiersOfKeyEvents) {
  struct Case { quint32 mask; bool caps, num; };
  // 0x2 stands for caps and 0x10 for num, and 0x12 has both. The last case, 0x1 | 0x4, sets other
  // bits only and must light neither word.
  const Case cases[] = {{0x0, false, false}, {0x2, true, false}, {0x10, false, true},
                        {0x12, true, true}, {0x1 | 0x4, false, false}};
  for (const Case &c : cases) {
    // The mask goes in as the last argument, the native modifiers. Qt's own modifiers say nothing
    // here, so the panels can only have read the native ones.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier, 66, 0, c.mask);
    panels->followKeyEvent(release);
    EXPECT_EQ(panels->panel2()->isEnabled(), c.caps) << c.mask;
    EXPECT_EQ(panels->panel3()->isEnabled(), c.num) << c.mask;
  }
}

// Where the panels follow key events (Wayland), the events are sent to the
// focused widget: the application-wide filter must take them there too.
TEST_F(StatusPanelsTest, LockWordsFollowKeyEventsSentToTheFocusedWidget) {
  // A filter on the application sees events for every widget in this thread, so the line edit
  // needs no link to the panels. It is taken off again at the end, as the application outlives the
  // test.
  qApp->installEventFilter(panels);
  QLineEdit focused;
  QKeyEvent capsOn(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier, 66, 0, 0x2 | 0x10);
  QCoreApplication::sendEvent(&focused, &capsOn);
  EXPECT_TRUE(panels->panel2()->isEnabled());
  EXPECT_TRUE(panels->panel3()->isEnabled());
  // An ordinary key with an empty mask turns both words off: the state is read from any key event,
  // not only from those of the lock keys.
  QKeyEvent allOff(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0);
  QCoreApplication::sendEvent(&focused, &allOff);
  EXPECT_FALSE(panels->panel2()->isEnabled());
  EXPECT_FALSE(panels->panel3()->isEnabled());
  qApp->removeEventFilter(panels);
}

TEST(StatusPanelsClock, ShowsTodayAndNowInTheSystemShortFormats) {
  // Read on both sides of the construction, so the text shown must match one of the two even when
  // the minute or the day changes in between.
  const QDateTime before = QDateTime::currentDateTime();
  QStatusBar bar;
  StatusPanels *panels = new StatusPanels(&bar);
  const QDateTime after = QDateTime::currentDateTime();
  // A minute may turn between the two readings.
  EXPECT_TRUE(panels->panel4()->text() == shortDate(before) || panels->panel4()->text() == shortDate(after))
      << panels->panel4()->text().toStdString();
  EXPECT_TRUE(panels->panel5()->text() == shortTime(before) || panels->panel5()->text() == shortTime(after))
      << panels->panel5()->text().toStdString();
  EXPECT_FALSE(panels->panel4()->text().isEmpty());
  EXPECT_FALSE(panels->panel5()->text().isEmpty());
}

TEST(StatusPanelsClock, TicksAtTheNextMinute) {
  // On the full minute the wait is a whole minute and not 0, which would make a timer fire again
  // at once.
  EXPECT_EQ(msToNextMinute(QTime(11, 2, 0, 0)), 60'000);
  // 30 s and 250 ms are 30,250 ms into the minute, and 60,000 less 30,250 is 29,750.
  EXPECT_EQ(msToNextMinute(QTime(11, 2, 30, 250)), 29'750);
  EXPECT_EQ(msToNextMinute(QTime(23, 59, 59, 999)), 1);
}

TEST(StatusPanelsClock, ShowsHoursAndMinutesOnly) {
  // The separator before the seconds goes with them, and so does a unit after them (秒), while 分
  // and AP stay. A format without seconds comes back unchanged.
  const std::pair<const char *, const char *> formats[] = {
      {"HH:mm:ss", "HH:mm"}, {"h:mm:ss AP", "h:mm AP"}, {"H:mm", "H:mm"},
      {"H時mm分ss秒", "H時mm分"}, {"HH.mm.ss", "HH.mm"}};
  for (const auto &[format, shown] : formats)
    EXPECT_EQ(withoutSeconds(QString::fromUtf8(format)), QString::fromUtf8(shown)) << format;
}

TEST_F(StatusPanelsTest, LongFirstPanelTextIsShortenedInTheMiddle) {
  layOut(400);
  const QString path = QStringLiteral("/home/user/文書/").repeated(20) + QStringLiteral("memo.txt");
  panels->setPanel1Text(path);
  // The text as set stays whole; only the label carries the shortened form. Reading the label
  // instead would lose part of the path.
  EXPECT_EQ(panels->panel1Text(), path);
  const QString shown = panels->panel1()->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("memo.txt"))) << shown.toStdString();
  EXPECT_LE(panels->panel1()->fontMetrics().horizontalAdvance(shown),
            panels->panel1()->contentsRect().width());
}

// In the real frame, at the size it opens with and at the smallest size it
// can be given, in each locale: every panel shows its whole text (panel 1 may
// shorten a path with "…"), and no panel reaches into its neighbour.
void expectPanelsFit(const frmMain &frame, const char *size) {
  SCOPED_TRACE(size);
  const StatusPanels &panels = *frame.statusPanels();
  // This label sits between panels 1 and 2 and is found by its object name, so a renamed label
  // fails at the check below.
  const QLabel *form = frame.statusBar()->findChild<QLabel *>(QStringLiteral("panel1Form"));
  ASSERT_NE(form, nullptr);
  const QList<const QLabel *> row = {panels.panel1(), form, panels.panel2(), panels.panel3(),
                                     panels.panel4(), panels.panel5()};
  for (qsizetype i = 0; i < row.size(); ++i) {
    const QLabel *panel = row[i];
    SCOPED_TRACE(panel->text().toStdString());
    EXPECT_TRUE(panel->isVisible());
    // Panel 1 passes this with its text already shortened, since the label's text is measured and
    // not the full one. Whether that text is whole or has the ellipsis is checked after the loop.
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    EXPECT_TRUE(frame.statusBar()->rect().contains(panel->geometry()));
    if (i > 0) {
      EXPECT_LT(row[i - 1]->geometry().right(), panel->geometry().left());
    }
  }
  const QString shown = panels.panel1()->text();
  EXPECT_TRUE(shown == panels.panel1Text() || shown.contains(QStringLiteral("…"))) << shown.toStdString();
  EXPECT_GE(panels.panel1()->width(), twips(1440, panels.panel1()));
}

void layOut(frmMain &frame) {
  // Pending events are handled first, then the frame's layout and last the status bar's, because
  // the bar's width comes from the frame.
  QCoreApplication::processEvents();
  frame.layout()->activate();
  frame.statusBar()->layout()->activate();
}

TEST(StatusPanelsFit, AtTheFramesOpeningAndSmallestSizeInEveryLocale) {
  for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Japanese, QLocale::Japan),
                                QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::German, QLocale::Germany)}) {
    SCOPED_TRACE(locale.name().toStdString());
    // Set before the frame is built, so that the panels take their first date and time texts, and
    // their widths, from this locale.
    QLocale::setDefault(locale);
    test::ScriptedDialogs dialogs;
    frmMain frame(dialogs);
    frame.show();
    frame.Load();
    // A file's caption and form, as an opened document writes them.
    frame.setPanel1(QStringLiteral("/home/user/文書/議事録/2026年度/第３四半期/memo.txt"));
    frame.statusPanels()->setPanel1Form(QStringLiteral("UTF-8 (BOM付き)・CR+LF"));
    layOut(frame);
    expectPanelsFit(frame, "opening size");
    frame.resize(1, 1);  // the frame keeps to its minimum size
    layOut(frame);
    EXPECT_EQ(frame.size(), frame.minimumSize());
    expectPanelsFit(frame, "smallest size");
  }
  // The default locale is global to the process; left as it was, the German one would reach later
  // tests.
  QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace koromi::app
