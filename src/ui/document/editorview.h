#pragma once
// The view behind the text box: Qt's plain-text editor with the few changes
// a document window needs. It knows nothing of the document's commands.

#include <QPlainTextEdit>

namespace koromi {

class EditorView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit EditorView(QWidget *parent = nullptr);

  // Read-only for the user: typing, deleting, drops and input-method commits
  // are refused, while the caret still moves and text can be selected.
  void setLocked(bool locked);
  bool isLocked() const { return locked_; }

 signals:
  // The right button went down (on the press, not the release).
  void rightButtonPressed(const QPoint &globalPos);
  // The keyboard asked for the context menu (Menu key, Shift+F10).
  void contextMenuKeyPressed(const QPoint &globalPos);

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;

 private:
  bool locked_ = false;
};

}  // namespace koromi
