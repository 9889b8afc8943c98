#include "userlayout.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace koromi::test {
namespace {

std::string nameOf(const QWidget *w) {
  QString text;
  if (const auto *label = qobject_cast<const QLabel *>(w)) text = label->text();
  if (const auto *button = qobject_cast<const QAbstractButton *>(w)) text = button->text();
  return (w->objectName() + u' ' + text).toStdString();
}

// Where Tab moves the focus from `w`; the parts of a control (an editable
// combo box's line) are the control itself.
QWidget *nextTabStop(QWidget *w) {
  QWidget *next = w->nextInFocusChain();
  while (next != w && (!(next->focusPolicy() & Qt::TabFocus) || w->isAncestorOf(next)))
    next = next->nextInFocusChain();
  return next;
}

// What the user sees of a control: a label's text where the label draws it,
// any other control whole; in its parent's coordinates.
QRect seen(const QWidget *w) {
  const auto *label = qobject_cast<const QLabel *>(w);
  if (!label) return w->geometry();
  const QRect text = w->style()->itemTextRect(w->fontMetrics(), w->contentsRect(), int(label->alignment()),
                                              true, QString(label->text()).remove(u'&'));
  return text.translated(w->pos());
}

// The control's rectangle in the dialog's coordinates.
QRect inDialog(const QWidget &dialog, const QWidget *w) {
  return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
}

}  // namespace

void expectLaidOutForTheUser(const QWidget &dialog, const QList<QWidget *> &controls,
                             const QList<QWidget *> &tabOrder) {
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the dialog keeps its size";
  if (const QScreen *screen = dialog.screen()) {
    EXPECT_TRUE(screen->availableGeometry().contains(dialog.frameGeometry())) << "the dialog is on the screen";
  }
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QWidget *w = controls[i];
    SCOPED_TRACE(nameOf(w));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialog.rect().contains(inDialog(dialog, w)))
        << "inside the dialog: " << w->x() << "," << w->y() << " " << w->width() << "x" << w->height();
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << "inside its frame";
    // A caption or text shorter than it needs is cut off.
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)) {
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "text cut off";
      EXPECT_GE(w->height(), w->fontMetrics().height()) << "text cut off";
    }
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      const QWidget *other = controls[j];
      if (other->parentWidget() != w->parentWidget()) continue;
      EXPECT_FALSE(seen(w).intersects(seen(other))) << "overlaps " << nameOf(other);
    }
  }
  for (qsizetype i = 1; i < tabOrder.size(); ++i)
    EXPECT_EQ(nextTabStop(tabOrder[i - 1]), tabOrder[i])
        << "Tab from " << nameOf(tabOrder[i - 1]) << " reaches " << nameOf(tabOrder[i]);
}

}  // namespace koromi::test
