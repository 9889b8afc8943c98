#include "ui/app/dialogplacement.h"

#include "ui/app/frmmain.h"
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace koromi::app {
namespace {

// The rectangle moved by the least that brings it inside `screen` (its top
// left corner stays on the screen when it is the larger).
QRect keptOn(QRect rect, const QRect &screen) {
  rect.moveLeft(std::max(screen.left(), std::min(rect.left(), screen.right() - rect.width() + 1)));
  rect.moveTop(std::max(screen.top(), std::min(rect.top(), screen.bottom() - rect.height() + 1)));
  return rect;
}

qint64 area(const QRect &rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

// A dialog the window system has not framed yet: its position is that of
// its contents, and the title bar will come above them.
bool unframed(const QWidget &dialog) {
  return !dialog.isVisible() || dialog.frameGeometry() == dialog.geometry();
}

int titleBarHeight(const QWidget &dialog) {
  return unframed(dialog) ? dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog) : 0;
}

QRect frameOf(const QWidget &dialog) {
  if (!unframed(dialog)) return dialog.frameGeometry();
  const int titleBar = titleBarHeight(dialog);
  return QRect(dialog.pos() - QPoint(0, titleBar), dialog.size() + QSize(0, titleBar));
}

QRect screenFor(const QWidget &dialog, const QRect &avoid) {
  const QScreen *screen = QGuiApplication::screenAt(avoid.center());
  if (!screen) screen = dialog.screen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frame's workspace (the area of the document windows) on the screen;
// empty while the frame is not shown.
QRect workspaceOf(const frmMain &frame) {
  const QWidget *workspace = frame.centralWidget();
  if (!workspace || !workspace->isVisible()) return {};
  return QRect(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
}

// Where a dialog may stand: over the frame's workspace when it fits there,
// else anywhere on the screen below the frame's menu bar and toolbar, else
// anywhere on the screen.
QRect boundsFor(const QRect &dialog, const QRect &workspace, const QRect &screen) {
  const QRect over = workspace.intersected(screen);
  if (over.width() >= dialog.width() && over.height() >= dialog.height()) return over;
  if (workspace.isEmpty()) return screen;
  QRect below = screen;
  below.setTop(std::max(screen.top(), workspace.top()));
  return below.height() >= dialog.height() ? below : screen;
}

class PlaceWhenShown : public QObject {
 public:
  PlaceWhenShown(QWidget &dialog, const frmMain &frame) : QObject(&dialog), frame_(frame) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Show) return false;
    auto &dialog = *static_cast<QWidget *>(watched);
    // A new dialog opens in the middle of the workspace, where the user
    // works, rather than where the window system puts new windows.
    if (!placed_) {
      placed_ = true;
      const QRect workspace = workspaceOf(frame_);
      if (!workspace.isEmpty()) {
        QRect shown = frameOf(dialog);
        shown.moveCenter(workspace.center());
        dialog.move(shown.topLeft() + QPoint(0, titleBarHeight(dialog)));
      }
    }
    moveClearOfText(dialog, frame_);
    return false;
  }

 private:
  const frmMain &frame_;
  bool placed_ = false;
};

}  // namespace

QPoint clearOf(const QRect &dialog, const QRect &avoid, const QRect &screen) {
  if (avoid.isEmpty()) return keptOn(dialog, screen).topLeft();
  const int gap = 8;
  QRect below = dialog, above = dialog, right = dialog, left = dialog;
  below.moveTopLeft({avoid.left(), avoid.bottom() + 1 + gap});
  above.moveBottomLeft({avoid.left(), avoid.top() - 1 - gap});
  right.moveTopLeft({avoid.right() + 1 + gap, avoid.top()});
  left.moveTopRight({avoid.left() - 1 - gap, avoid.top()});
  QRect best;
  qint64 leastCovered = -1;
  for (const QRect &candidate : {dialog, below, above, right, left}) {
    const QRect placed = keptOn(candidate, screen);
    const qint64 covered = area(placed.intersected(avoid));
    if (covered == 0) return placed.topLeft();
    if (leastCovered < 0 || covered < leastCovered) best = placed, leastCovered = covered;
  }
  return best.topLeft();
}

QRect activeTextLine(const frmMain &frame) {
  const document::frmEdit *active = frame.activeDocument();
  if (!active || !active->txtEdit) return {};
  const document::DocumentView *view = active->txtEdit->view();
  if (!view || !view->isVisible()) return {};
  const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const QRect line(0, caret.top(), view->width(), std::max(caret.height(), 1));
  return QRect(view->mapToGlobal(line.topLeft()), line.size()).intersected(
      QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
}

void moveClearOfText(QWidget &dialog, const frmMain &frame) {
  const QRect avoid = activeTextLine(frame);
  const QRect shown = frameOf(dialog);
  const QRect screen = screenFor(dialog, avoid.isEmpty() ? shown : avoid);
  const QPoint place = clearOf(shown, avoid, boundsFor(shown, workspaceOf(frame), screen));
  if (place != shown.topLeft()) dialog.move(place + QPoint(0, titleBarHeight(dialog)));
}

void placeClearOfTextWhenShown(QWidget &dialog, const frmMain &frame) {
  dialog.installEventFilter(new PlaceWhenShown(dialog, frame));
}

}  // namespace koromi::app
