#include "document/editorview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace koromi {
namespace {

// Cut, copy and paste keys belong to the window's menu commands, which must
// run from every route (and still work on a locked document), so the view
// never handles them itself.
bool isClipboardKey(const QKeyEvent *e) {
  return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) ||
         e->matches(QKeySequence::Paste);
}

}  // namespace

EditorView::EditorView(QWidget *parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setUndoRedoEnabled(true);
}

void EditorView::setLocked(bool locked) {
  locked_ = locked;
  setReadOnly(locked);
  if (locked)  // keep the caret and keyboard selection of an editable box
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool EditorView::event(QEvent *e) {
  if (e->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent *>(e))) {
    e->ignore();  // let the menu's shortcut have it
    return true;
  }
  return QPlainTextEdit::event(e);
}

void EditorView::keyPressEvent(QKeyEvent *e) {
  if (isClipboardKey(e)) {
    e->ignore();
    return;
  }
  // Shift+Enter breaks the line like Enter: the document has one kind of
  // line break, CR LF.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      (e->modifiers() & Qt::ShiftModifier)) {
    QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(),
                    e->isAutoRepeat(), e->count());
    QPlainTextEdit::keyPressEvent(&plain);
    e->setAccepted(plain.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void EditorView::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::RightButton) {
    e->accept();
    emit rightButtonPressed(e->globalPosition().toPoint());
    return;
  }
  QPlainTextEdit::mousePressEvent(e);
}

void EditorView::contextMenuEvent(QContextMenuEvent *e) {
  // The mouse's menu has already popped up on the press; the view's own
  // menu never shows.
  e->accept();
  if (e->reason() == QContextMenuEvent::Keyboard)
    emit contextMenuKeyPressed(viewport()->mapToGlobal(cursorRect().bottomLeft()));
}

void EditorView::inputMethodEvent(QInputMethodEvent *e) {
  if (locked_ && !e->commitString().isEmpty()) {
    e->ignore();
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

}  // namespace koromi
