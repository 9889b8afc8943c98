#pragma once
// The view behind the text box. It shows the document's text buffer, CR LF
// line breaks and all, and lays out only the paragraphs it shows or moves
// through, a long paragraph in pieces, so a file of millions of lines or of
// one line of any length opens and edits quickly. It repaints only what an
// edit or a move changed. It knows nothing of the document's commands.

#include "core/document/textbuffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace koromi::document {

class DocumentView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Shows and edits `buffer`, which the document owns and which outlives the view.
  explicit DocumentView(TextBuffer &buffer, QWidget *parent = nullptr);
  ~DocumentView() override;

  // The whole text costs moving the units behind the last edit; a length or
  // a part costs nothing of the kind.
  const QString &text() const { return text_.whole(); }
  qsizetype textLength() const { return text_.size(); }
  QString textRange(qsizetype pos, qsizetype length) const { return text_.mid(pos, length); }
  // Replaces the whole text, without undo history; the caret goes to the start.
  void load(const QString &text, std::vector<cp932::AltForm> altForms = {},
            std::optional<ParagraphIndex> paragraphs = {});
  // Replaces [from, to) as one undo step; the selection follows the text.
  void replaceRange(qsizetype from, qsizetype to, const QString &text);
  // Makes the whole text `text` as one undo step (see TextBuffer::assign);
  // the selection follows the text.
  void setText(const QString &text);
  // Replaces runs of the text as one undo step (see TextBuffer::replaceRuns);
  // the selection follows the text.
  void replaceRuns(std::vector<TextRun> runs, QString inserted);
  // Makes the text what `map` makes of it, a few lines at a time, as one
  // undo step (see TextBuffer::transform); the selection follows the text.
  void transformText(const std::function<QString(QStringView)> &map);
  const TextBuffer &buffer() const { return buffer_; }

  qsizetype anchor() const { return anchor_; }
  qsizetype caret() const { return caret_; }
  qsizetype selectionStart() const { return std::min(anchor_, caret_); }
  qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
  void select(qsizetype anchor, qsizetype caret);  // positions are brought into the text
  // Whether a caret at a wrap point stands at the end of the line before
  // (End put it there) rather than at the start of the next.
  bool caretAtLineEnd() const { return caretAtLineEnd_; }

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
  // One visual line: a line of the layout of one piece of a paragraph. A
  // paragraph of up to PieceLength units is one piece; a longer one is laid
  // out in pieces of about that length, so no layout ever holds a long run.
  struct Line {
    qsizetype para = 0;
    qsizetype piece = 0;
    int line = 0;
    friend auto operator<=>(const Line &, const Line &) = default;
  };
  // The layout of [start, end) of a paragraph, offsets from its start.
  struct Piece {
    std::unique_ptr<QTextLayout> layout;
    qsizetype start = 0, end = 0;
  };
  // Where some lines stand in the view, from its top.
  struct Span {
    qreal top = 0, bottom = 0;
    bool shown = false;
  };
  enum class Motion {
    NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine,
    NextPage, PreviousPage, LineStart, LineEnd, DocumentStart, DocumentEnd
  };

  // What an edit's paragraphs [first, last] showed before it.
  struct EditShown {
    qsizetype first = 0, last = 0;
    Span before;
    Line top;
    // The text the edit may remove, from `removedFrom`, kept for screen
    // readers only while one listens.
    QString removed;
    qsizetype removedFrom = 0;
  };

  // Text and edits.
  EditShown shownBefore(qsizetype pos, qsizetype removed);
  void apply(TextChange change, const EditShown &shown);
  void applyKeepingSelection(TextChange change, const EditShown &shown);
  void applyWholeTextEdit(const std::function<std::optional<TextChange>()> &edit);
  void edit(qsizetype from, qsizetype to, const QString &text, bool typing);
  void userEdit(qsizetype from, qsizetype to, const QString &text, bool typing = false);
  void restore(TextBuffer::Step step, const EditShown &shown);
  qsizetype paragraphEnd(qsizetype para) const;  // in front of its line break
  qsizetype inText(qsizetype pos) const;         // clamped, never inside CR LF

  // Pieces and their layouts.
  qsizetype pieceCount(qsizetype para) const;
  qsizetype cutAt(qsizetype para, qsizetype piece) const;  // where a piece starts
  qsizetype gridCut(qsizetype para, qsizetype j) const;    // near j pieces' length
  qsizetype gridCount(qsizetype para) const;
  qsizetype firstGridBehindWraps(qsizetype para, const std::vector<qsizetype> &wraps) const;
  const std::vector<qsizetype> *wrapsOf(qsizetype para) const;
  void extendWrap(qsizetype para, std::vector<qsizetype> &wraps);
  void extendWraps();  // one slice of the job
  void deferWraps();
  void renumberPieces(qsizetype para, qsizetype before, qsizetype gridBefore);
  void forgetWraps();
  void forgetWrapsAfter(qsizetype pos, qsizetype first, qsizetype last, qsizetype added);
  qsizetype pieceOf(qsizetype para, qsizetype offset);
  Piece &piece(qsizetype para, qsizetype k);
  Piece &piece(Line l) { return piece(l.para, l.piece); }
  QTextLayout *layout(Line l) { return piece(l).layout.get(); }
  qsizetype pieceStart(Line l) { return paragraphs_.start(l.para) + piece(l).start; }
  void dropLayouts();
  void trimLayouts();  // drops them all when they hold too much
  // After an edit of paragraphs [first, last] that added `added` paragraphs:
  // their layouts go, the layouts behind them follow their paragraphs.
  void dropLayouts(qsizetype first, qsizetype last, qsizetype added);
  void keepTopInText();
  qreal lineHeight(Line l);
  int lineCount(Line l) { return layout(l)->lineCount(); }
  Line lineAt(qsizetype pos, int preeditShift);
  Line lineOf(qsizetype pos) { return lineAt(pos, 0); }
  Line caretLine();
  Line lastLine();
  bool nextLine(Line &l);
  bool previousLine(Line &l);
  bool isLastOfParagraph(Line l);
  qreal lineY(Line target);  // from the viewport top, +inf below it
  // `atLineEnd`, when given, tells whether the point lies behind the end of
  // a wrapped line, whose end is where the next line starts.
  qsizetype positionAt(QPointF point, bool *atLineEnd = nullptr);
  QRectF caretRect();
  QRectF characterRect(qsizetype from, qsizetype to);  // from the viewport top; null when not shown
  QList<QTextLayout::FormatRange> selectionIn(qsizetype start, qsizetype end) const;
  int caretColumn(qsizetype pieceStart) const;
  qreal availableWidth() const;

  // Repainting.
  Span shownSpan(qsizetype first, qsizetype last);
  void paintCaret(QPainter &p);
  void repaintEdit(Span before, Span after, bool countChanged, bool aboveTop);
  void repaintLines(qsizetype from, qsizetype to);

  // Scrolling. The scroll bar counts text positions (scaled to its range),
  // so it moves through a long paragraph as well as through many.
  void setTop(Line top);
  void scrollByLines(int lines);
  void ensureCaretVisible();
  void showAtBottom(Line l);
  Line topShowingAtBottom(Line l);
  Line lastTop();
  void updateScrollBar();
  qsizetype scrollScale() const;
  int scrollValue(Line l);
  void scrollBarAction(int action);
  int linesPerPage() const;

  // Moving.
  qsizetype target(Motion m);
  qsizetype verticalTarget(int lines);
  qsizetype wordStart(qsizetype pos);
  qsizetype wordEnd(qsizetype pos);
  qsizetype characterBefore(qsizetype pos) const;
  void moveTo(qsizetype pos, bool extend, bool keepX = false, bool atLineEnd = false);
  void setSelection(qsizetype anchor, qsizetype caret, bool atLineEnd);
  bool wrapsAt(qsizetype pos);  // a wrapped line's end, where the next begins
  void notifySelection(qsizetype oldAnchor, qsizetype oldCaret);
  void notifyEdit(const TextChange &change, const EditShown &shown);
  bool handleMotion(QKeyEvent *e);
  bool handleEditing(QKeyEvent *e);
  void restartBlink();
  bool takesDrop(const QMimeData *mime) const;

  // The X11 selection and dragging out.
  void offerSelection();
  void pasteSelectionAt(QPointF point);
  void startDrag();

  // Input methods: a composition ends committed where it stands or cancelled.
  void commitComposition();
  void insertLateCommit(const QString &commit);
  bool isSecondCopy(const QInputMethodEvent &e);
  void cancelComposition();
  void endComposition(qsizetype &a, qsizetype &b);

  TextBuffer &buffer_;
  // The buffer's parts, read by layout and moving.
  const GapText &text_ = buffer_.text();
  const ParagraphIndex &paragraphs_ = buffer_.paragraphs();
  std::map<std::pair<qsizetype, qsizetype>, Piece> pieces_;  // by paragraph and piece
  // Where the pieces of a long paragraph start, from its start as far as the
  // job on the event loop has come: each where the line after the last of
  // the piece before starts, so lines wrap across them as in one layout.
  // Beyond, pieces start at cuts of a fixed grid until the job gets there.
  // The last entry is the paragraph's length once all are known.
  std::map<qsizetype, std::vector<qsizetype>> wraps_;
  qsizetype laidOutUnits_ = 0;
  qsizetype anchor_ = 0, caret_ = 0;
  qreal preferredX_ = -1;  // kept by Up and Down
  Line top_;
  QString preedit_;
  int preeditCursor_ = 0;
  QList<QTextLayout::FormatRange> preeditFormats_;  // from the composition's start
  bool locked_ = false;
  QString lineBreak_ = QStringLiteral("\r\n");
  bool caretShown_ = true;
  bool selecting_ = false;
  bool caretAtLineEnd_ = false;
  // A press inside the selection may start a drag of it, from here.
  std::optional<QPointF> dragFrom_;
  // Where a composition stood that the input method was asked to commit,
  // while its answer may still come.
  qsizetype lateCommitAt_ = -1;
  // What the input method committed at once when asked to: one that also
  // commits on its reset (IBus) sends the same text again a moment later.
  QString committedAtOnce_;
  qreal wheelPixels_ = 0;  // wheel turns too small for a line yet
  QPointF lastMouse_;
  // Brings the text's gap to the caret once it rests, so the next key moves little.
  QBasicTimer blink_, autoScroll_, offerSelection_, lateCommit_, extendWraps_, prepareEdit_;
  friend class DocumentViewAccessible;
};

}  // namespace koromi::document
