#pragma once
// The view behind the text box. It shows the document's text buffer, CR LF
// line breaks and all, and lays out only the paragraphs it shows or moves
// through, so a file of millions of lines opens and edits quickly. It knows
// nothing of the document's commands.

#include "document/textbuffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

namespace koromi::document {

class DocumentView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit DocumentView(QWidget *parent = nullptr);
  ~DocumentView() override;

  // The whole text costs moving the units behind the last edit; a length or
  // a part costs nothing of the kind.
  const QString &text() const { return text_.whole(); }
  qsizetype textLength() const { return text_.size(); }
  QString textRange(qsizetype pos, qsizetype length) const { return text_.mid(pos, length); }
  // Replaces the whole text, without undo history; the caret goes to the start.
  void load(const QString &text, std::vector<cp932::AltForm> altForms = {});
  // Replaces [from, to) as one undo step; the selection follows the text.
  void replaceRange(qsizetype from, qsizetype to, const QString &text);
  // Makes the whole text `text` as one undo step (see TextBuffer::assign);
  // the selection follows the text.
  void setText(const QString &text);
  const TextBuffer &buffer() const { return buffer_; }

  qsizetype anchor() const { return anchor_; }
  qsizetype caret() const { return caret_; }
  qsizetype selectionStart() const { return std::min(anchor_, caret_); }
  qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
  void select(qsizetype anchor, qsizetype caret);  // positions are brought into the text

  void undo();
  void redo();
  bool isUndoAvailable() const { return buffer_.canUndo(); }
  void clearUndo() { buffer_.clearHistory(); }
  QString preeditText() const { return preedit_; }

  // Read-only for the user: typing, deleting, drops and input-method commits
  // are refused, while the caret still moves and text can be selected.
  // A locked view takes no input-method composition either.
  void setLocked(bool locked);
  // What Enter inserts: CR LF, or LF in a file whose lines end in LF.
  void setLineBreak(const QString &lineBreak) { lineBreak_ = lineBreak; }
  const QString &lineBreak() const { return lineBreak_; }
  bool isLocked() const { return locked_; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  // [pos, pos + removed) of the text became [pos, pos + added).
  void contentsChanged(qsizetype pos, qsizetype removed, qsizetype added);
  // The right button went down (on the press, not the release).
  void rightButtonPressed(const QPoint &globalPos);
  // The keyboard asked for the context menu (Menu key, Shift+F10).
  void contextMenuKeyPressed(const QPoint &globalPos);

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void changeEvent(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  void timerEvent(QTimerEvent *e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // One visual line: a paragraph and a line of its layout.
  struct Line {
    qsizetype para = 0;
    int line = 0;
    friend bool operator<(Line a, Line b) {
      return a.para < b.para || (a.para == b.para && a.line < b.line);
    }
  };
  enum class Motion {
    NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine,
    NextPage, PreviousPage, LineStart, LineEnd, DocumentStart, DocumentEnd
  };

  // Text and edits.
  void apply(TextChange change);
  void applyKeepingSelection(TextChange change);
  void edit(qsizetype from, qsizetype to, const QString &text, bool typing);
  void userEdit(qsizetype from, qsizetype to, const QString &text, bool typing = false);
  void restore(TextBuffer::Step step);
  qsizetype paragraphEnd(qsizetype para) const;  // in front of its line break
  qsizetype inText(qsizetype pos) const;         // clamped, never inside CR LF

  // Layout.
  QTextLayout *layout(qsizetype para);
  void dropLayouts();
  void dropLayouts(qsizetype first, qsizetype last);
  qreal lineHeight(Line l);
  int lineCount(qsizetype para) { return layout(para)->lineCount(); }
  Line lineOf(qsizetype pos);
  bool nextLine(Line &l);
  bool previousLine(Line &l);
  qreal lineY(Line target);  // from the viewport top, +inf below it
  qsizetype positionAt(QPointF point);
  QRectF caretRect();
  QList<QTextLayout::FormatRange> selectionIn(qsizetype start, qsizetype end) const;
  int caretColumn(qsizetype paragraphStart) const;
  qreal availableWidth() const;

  // Scrolling.
  void setTop(Line top);
  void scrollByLines(int lines);
  void ensureCaretVisible();
  void showAtBottom(Line l);
  void updateScrollBar();
  qsizetype lastTopParagraph();

  // Moving.
  qsizetype target(Motion m);
  qsizetype verticalTarget(int lines);
  qsizetype wordStart(qsizetype pos);
  qsizetype wordEnd(qsizetype pos);
  qsizetype characterBefore(qsizetype pos) const;
  void moveTo(qsizetype pos, bool extend, bool keepX = false);
  bool handleMotion(QKeyEvent *e);
  bool handleEditing(QKeyEvent *e);
  void restartBlink();

  TextBuffer buffer_;
  // The buffer's parts, read by layout and moving.
  const GapText &text_ = buffer_.text();
  const ParagraphIndex &paragraphs_ = buffer_.paragraphs();
  std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> layouts_;
  qsizetype anchor_ = 0, caret_ = 0;
  qreal preferredX_ = -1;  // kept by Up and Down
  Line top_;
  QString preedit_;
  int preeditCursor_ = 0;
  bool locked_ = false;
  QString lineBreak_ = QStringLiteral("\r\n");
  bool caretShown_ = true;
  bool selecting_ = false;
  QPointF lastMouse_;
  QBasicTimer blink_, autoScroll_;
};

}  // namespace koromi::document
