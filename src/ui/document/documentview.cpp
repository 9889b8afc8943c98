#include "ui/document/documentview.h"

#include "ui/app/filedrops.h"
#include "ui/document/documentviewaccessible.h"
#include "ui/editing/mimetext.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace koromi::document {
namespace {

// A word move looks this far for the end of a word, growing its reach up to
// the limit, so that a long run costs no copy of its whole paragraph.
constexpr qsizetype WordReach = 1024, MaxWordReach = 1 << 20;
constexpr qsizetype WordContext = 16;  // text before and behind that its boundaries depend on
constexpr qsizetype SurroundingReach = 1024;  // for the input method, on each side of the caret
// How long an input method that was asked to commit may take to answer.
constexpr int LateCommitMs = 1000;
// How long the caret rests before the text is readied for an edit there, and
// how much of it moves in one turn of the event loop (a fraction of a millisecond).
constexpr int CaretRestMs = 50;
constexpr qsizetype PrepareSliceUnits = qsizetype(1) << 20;

// Cut, copy and paste keys belong to the window's menu commands, which must
// run from every route (and still work on a locked document), so the view
// never handles them itself.
bool isClipboardKey(const QKeyEvent *e) {
  return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) ||
         e->matches(QKeySequence::Paste);
}

bool isUndoKey(const QKeyEvent *e) { return e->matches(QKeySequence::Undo); }
bool isRedoKey(const QKeyEvent *e) {
  return e->matches(QKeySequence::Redo) ||
         (e->key() == Qt::Key_Z && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

qsizetype moved(qsizetype pos, qsizetype from, qsizetype to, qsizetype added) {
  if (pos < from) return pos;
  if (pos >= to) return pos + added - (to - from);
  return from + added;
}

}  // namespace

DocumentView::DocumentView(TextBuffer &buffer, QWidget *parent)
    : QAbstractScrollArea(parent), buffer_(buffer) {
  DocumentViewAccessible::install();
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          &DocumentView::scrollBarAction);
  updateScrollBar();
}

DocumentView::~DocumentView() = default;

// ---- text and edits

void DocumentView::load(const QString &text, std::vector<cp932::AltForm> altForms,
                        std::optional<ParagraphIndex> paragraphs) {
  cancelComposition();
  const QString before =
      QAccessible::isActive() ? DocumentViewAccessible::eventText(text_, 0, text_.size()) : QString();
  buffer_.load(text, std::move(altForms), std::move(paragraphs));
  anchor_ = caret_ = 0;
  prepareEdit_.start(CaretRestMs, this);
  top_ = {};
  dropLayouts();
  forgetWraps();
  verticalScrollBar()->setValue(0);
  updateScrollBar();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent loaded(this, 0, before, DocumentViewAccessible::eventText(text_, 0, text_.size()));
    QAccessible::updateAccessibility(&loaded);
  }
  emit contentsChanged(0, 0, text_.size());
}

// What the lines of [pos, pos + removed) showed before an edit of them, so
// that after it only what changed is painted again.
DocumentView::EditShown DocumentView::shownBefore(qsizetype pos, qsizetype removed) {
  EditShown shown{paragraphs_.find(pos), paragraphs_.find(pos + removed), {}, top_, {}, pos};
  shown.before = shownSpan(shown.first, shown.last);
  if (QAccessible::isActive()) shown.removed = DocumentViewAccessible::eventText(text_, pos, removed);
  return shown;
}

// Follows an edit the buffer has made.
void DocumentView::apply(TextChange change, const EditShown &shown) {
  const qsizetype added = change.paragraphsGained;
  forgetWrapsAfter(change.pos, shown.first, shown.last, added);
  dropLayouts(shown.first, shown.last, added);
  keepTopInText();
  updateScrollBar();
  repaintEdit(shown.before, shownSpan(shown.first, shown.last + added), added != 0,
              shown.first < shown.top.para || top_ != shown.top);
  if (lateCommitAt_ >= 0) lateCommitAt_ = moved(lateCommitAt_, change.pos, change.pos + change.removed, change.added);
  notifyEdit(change, shown);
  emit contentsChanged(change.pos, change.removed, change.added);
}

// Screen readers hear of every edit from here, and of every caret move from
// notifySelection.
void DocumentView::notifyEdit(const TextChange &change, const EditShown &shown) {
  if (!QAccessible::isActive()) return;
  if (change.removed > 0) {
    QAccessibleTextRemoveEvent removed(this, int(change.pos),
                                       shown.removed.mid(change.pos - shown.removedFrom, change.removed));
    QAccessible::updateAccessibility(&removed);
  }
  if (change.added > 0) {
    QAccessibleTextInsertEvent inserted(this, int(change.pos),
                                        DocumentViewAccessible::eventText(text_, change.pos, change.added));
    QAccessible::updateAccessibility(&inserted);
  }
}

void DocumentView::edit(qsizetype from, qsizetype to, const QString &text, bool typing) {
  const EditShown shown = shownBefore(from, to - from);
  apply(buffer_.replace(from, to, text, {anchor_, caret_}, typing), shown);
}

void DocumentView::replaceRange(qsizetype from, qsizetype to, const QString &text) {
  endComposition(from, to);
  from = std::clamp<qsizetype>(from, 0, text_.size());
  to = std::clamp<qsizetype>(to, from, text_.size());
  const EditShown shown = shownBefore(from, to - from);
  applyKeepingSelection(buffer_.replace(from, to, text, {anchor_, caret_}), shown);
}

void DocumentView::setText(const QString &text) {
  applyWholeTextEdit([&] { return buffer_.assign(text, {anchor_, caret_}); });
}

void DocumentView::replaceRuns(std::vector<TextRun> runs, QString inserted) {
  applyWholeTextEdit([&] {
    return buffer_.replaceRuns(std::move(runs), std::move(inserted), {anchor_, caret_});
  });
}

void DocumentView::transformText(const std::function<QString(QStringView)> &map) {
  applyWholeTextEdit([&] { return buffer_.transform(map, {anchor_, caret_}); });
}

// An edit whose reach is known only once the buffer has made it.
void DocumentView::applyWholeTextEdit(const std::function<std::optional<TextChange>()> &edit) {
  cancelComposition();  // the new text was made without it
  const EditShown shown = shownBefore(0, text_.size());
  if (const std::optional<TextChange> change = edit()) applyKeepingSelection(*change, shown);
}

void DocumentView::applyKeepingSelection(TextChange change, const EditShown &shown) {
  const qsizetype to = change.pos + change.removed;
  const qsizetype anchor = moved(anchor_, change.pos, to, change.added);
  const qsizetype caret = moved(caret_, change.pos, to, change.added);
  apply(change, shown);
  select(anchor, caret);
}

void DocumentView::setLocked(bool locked) {
  locked_ = locked;
  cancelComposition();
  setAttribute(Qt::WA_InputMethodEnabled, !locked);
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImReadOnly);
  // A save holds the text while it is locked: the gap may come to the caret now.
  if (!locked) prepareEdit_.start(CaretRestMs, this);
}

// An edit by the user's own hand: refused while locked, caret behind it.
void DocumentView::userEdit(qsizetype from, qsizetype to, const QString &text, bool typing) {
  if (locked_ || (from == to && text.isEmpty())) return;
  lateCommit_.stop();
  lateCommitAt_ = -1;
  edit(from, to, text, typing);
  select(from + text.size(), from + text.size());
}

void DocumentView::restore(TextBuffer::Step step, const EditShown &shown) {
  apply(step.change, shown);
  select(step.selection.anchor, step.selection.caret);
}

void DocumentView::undo() {
  cancelComposition();
  if (!buffer_.canUndo()) return;
  const TextChange next = buffer_.nextUndo();
  const EditShown shown = shownBefore(next.pos, next.removed);
  restore(buffer_.undo(), shown);
}

void DocumentView::redo() {
  cancelComposition();
  if (!buffer_.canRedo()) return;
  const TextChange next = buffer_.nextRedo();
  const EditShown shown = shownBefore(next.pos, next.removed);
  restore(buffer_.redo(), shown);
}

qsizetype DocumentView::paragraphEnd(qsizetype para) const {
  if (para + 1 >= paragraphs_.count()) return text_.size();
  qsizetype end = paragraphs_.start(para + 1) - 1;  // at its LF
  if (end > paragraphs_.start(para) && text_.at(end - 1) == u'\r') --end;
  return end;
}

qsizetype DocumentView::inText(qsizetype pos) const {
  pos = std::clamp<qsizetype>(pos, 0, text_.size());
  if (pos > 0 && pos < text_.size() && text_.at(pos - 1) == u'\r' && text_.at(pos) == u'\n') --pos;
  return pos;
}

void DocumentView::select(qsizetype anchor, qsizetype caret) { setSelection(anchor, caret, false); }

void DocumentView::setSelection(qsizetype anchor, qsizetype caret, bool atLineEnd) {
  endComposition(anchor, caret);
  const QRect oldCaret = caretRect().toAlignedRect();
  const qsizetype oldStart = inText(selectionStart()), oldEnd = inText(selectionEnd());
  const qsizetype oldAnchor = anchor_, oldCaret_ = caret_;
  anchor_ = inText(anchor);
  caret_ = inText(caret);
  caretAtLineEnd_ = atLineEnd && wrapsAt(caret_);
  preferredX_ = -1;
  ensureCaretVisible();
  restartBlink();
  prepareEdit_.start(CaretRestMs, this);
  viewport()->update(oldCaret.adjusted(-2, 0, 2, 0));
  repaintLines(oldStart, oldEnd);
  repaintLines(selectionStart(), selectionEnd());
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  notifySelection(oldAnchor, oldCaret_);
}

void DocumentView::notifySelection(qsizetype oldAnchor, qsizetype oldCaret) {
  if (!QAccessible::isActive()) return;
  if (caret_ != oldCaret) {
    QAccessibleTextCursorEvent moved(this, int(caret_));
    QAccessible::updateAccessibility(&moved);
  }
  if ((anchor_ != caret_ || oldAnchor != oldCaret) && (anchor_ != oldAnchor || caret_ != oldCaret)) {
    QAccessibleTextSelectionEvent selected(this, int(selectionStart()), int(selectionEnd()));
    selected.setCursorPosition(int(caret_));
    QAccessible::updateAccessibility(&selected);
  }
}

// ---- moving

// The word finder reads a window around `pos`; a boundary it sees near a cut
// edge of the window is only that edge, so the window grows until it holds
// the boundary, or up to the limit, where the move stops at a grapheme.
qsizetype DocumentView::wordEnd(qsizetype pos) {
  const qsizetype para = paragraphs_.find(pos), start = paragraphs_.start(para);
  const qsizetype end = paragraphEnd(para);
  if (pos >= end) return para + 1 < paragraphs_.count() ? paragraphs_.start(para + 1) : end;
  const qsizetype from = std::max(start, pos - WordContext);
  for (qsizetype reach = WordReach;; reach *= 4) {
    const qsizetype to = std::min(end, pos + reach + WordContext);
    const QString shown = text_.mid(from, to - from);
    const qsizetype last = to == end ? shown.size() : shown.size() - WordContext;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(int(pos - from));
    qsizetype next = words.toNextBoundary();
    while (next > 0 && next < last && shown[next - 1].isSpace() && shown[next].isSpace())
      next = words.toNextBoundary();
    if (next > 0 && next <= last) return from + next;
    if (to == end) return end;
    if (reach >= MaxWordReach) {
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, shown);
      graphemes.setPosition(int(last));
      return from + (graphemes.isAtBoundary() ? last : graphemes.toPreviousBoundary());
    }
  }
}

qsizetype DocumentView::wordStart(qsizetype pos) {
  const qsizetype para = paragraphs_.find(pos), start = paragraphs_.start(para);
  if (pos <= start) return para > 0 ? paragraphEnd(para - 1) : 0;
  const qsizetype to = std::min(paragraphEnd(para), pos + WordContext);
  for (qsizetype reach = WordReach;; reach *= 4) {
    const qsizetype from = std::max(start, pos - reach - WordContext);
    const QString shown = text_.mid(from, to - from);
    const qsizetype first = from == start ? 0 : WordContext;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(int(pos - from));
    qsizetype previous = words.toPreviousBoundary();
    while (previous > first && shown[previous].isSpace()) previous = words.toPreviousBoundary();
    if (previous > first || (previous == 0 && first == 0)) return from + previous;
    if (from == start) return start;
    if (reach >= MaxWordReach) {
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, shown);
      graphemes.setPosition(int(first));
      return from + (graphemes.isAtBoundary() ? first : graphemes.toNextBoundary());
    }
  }
}

// Backspace takes back one character: a code point, or a whole line break.
qsizetype DocumentView::characterBefore(qsizetype pos) const {
  if (pos == 0) return 0;
  if (pos == paragraphs_.start(paragraphs_.find(pos))) return paragraphEnd(paragraphs_.find(pos) - 1);
  const bool pair = pos > 1 && text_.at(pos - 1).isLowSurrogate() && text_.at(pos - 2).isHighSurrogate();
  return pos - (pair ? 2 : 1);
}

qsizetype DocumentView::verticalTarget(int lines) {
  Line l = caretLine();
  if (preferredX_ < 0) preferredX_ = layout(l)->lineAt(l.line).cursorToX(caretColumn(pieceStart(l)));
  bool moved = false;
  for (; lines > 0 && nextLine(l); --lines) moved = true;
  for (; lines < 0 && previousLine(l); ++lines) moved = true;
  if (!moved) return lines > 0 ? text_.size() : 0;
  const QTextLine line = layout(l)->lineAt(l.line);
  int column = line.xToCursor(preferredX_);
  // The end of a wrapped line is where the next one starts: stay on this one.
  if (!isLastOfParagraph(l) && column > line.textStart() &&
      column >= line.textStart() + line.textLength())
    column = layout(l)->previousCursorPosition(column);
  return pieceStart(l) + column;
}

qsizetype DocumentView::target(Motion m) {
  const qsizetype para = paragraphs_.find(caret_), start = paragraphs_.start(para);
  switch (m) {
    case Motion::NextChar: {
      if (caret_ >= paragraphEnd(para))
        return para + 1 < paragraphs_.count() ? paragraphs_.start(para + 1) : caret_;
      const Piece &p = piece(para, pieceOf(para, caret_ - start));
      return start + p.start + p.layout->nextCursorPosition(int(caret_ - start - p.start));
    }
    case Motion::PreviousChar: {
      if (caret_ <= start) return para > 0 ? paragraphEnd(para - 1) : 0;
      // From the start of a piece, the step goes back into the piece before.
      const Piece &p = piece(para, pieceOf(para, caret_ - start - 1));
      return start + p.start + p.layout->previousCursorPosition(int(caret_ - start - p.start));
    }
    case Motion::NextWord: return wordEnd(caret_);
    case Motion::PreviousWord: return wordStart(caret_);
    case Motion::NextLine: return verticalTarget(1);
    case Motion::PreviousLine: return verticalTarget(-1);
    case Motion::NextPage: scrollByLines(linesPerPage()); return verticalTarget(linesPerPage());
    case Motion::PreviousPage: scrollByLines(-linesPerPage()); return verticalTarget(-linesPerPage());
    case Motion::LineStart:
    case Motion::LineEnd: {
      const Line l = caretLine();
      const QTextLine line = layout(l)->lineAt(l.line);
      const qsizetype lineStart = pieceStart(l) + line.textStart();
      if (m == Motion::LineStart) return lineStart;
      qsizetype end = lineStart + line.textLength();
      if (!isLastOfParagraph(l) && end > lineStart && text_.at(end - 1).isSpace()) --end;
      return std::min(end, paragraphEnd(para));
    }
    case Motion::DocumentStart: return 0;
    case Motion::DocumentEnd: return text_.size();
  }
  return caret_;
}

void DocumentView::moveTo(qsizetype pos, bool extend, bool keepX, bool atLineEnd) {
  const qreal x = preferredX_;
  setSelection(extend ? anchor_ : pos, pos, atLineEnd);
  if (keepX) preferredX_ = x;
  if (extend) offerSelection_.start(0, this);  // once for a burst of keys
}

bool DocumentView::handleMotion(QKeyEvent *e) {
  struct Key {
    QKeySequence::StandardKey move, extend;
    Motion motion;
  };
  static const Key keys[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextChar},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::PreviousChar},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Motion::NextWord},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Motion::PreviousWord},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextLine},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PreviousLine},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PreviousPage},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::LineStart},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::LineEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::DocumentStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::DocumentEnd},
  };
  for (const Key &k : keys) {
    const bool extend = e->matches(k.extend);
    if (!extend && !e->matches(k.move)) continue;
    const bool vertical = k.motion == Motion::NextLine || k.motion == Motion::PreviousLine ||
                          k.motion == Motion::NextPage || k.motion == Motion::PreviousPage;
    if (!extend && !vertical && anchor_ != caret_ &&
        (k.motion == Motion::NextChar || k.motion == Motion::PreviousChar)) {
      // An arrow across a selection lands on its edge.
      moveTo(k.motion == Motion::NextChar ? selectionEnd() : selectionStart(), false);
      return true;
    }
    moveTo(target(k.motion), extend, vertical, k.motion == Motion::LineEnd);
    return true;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    select(0, text_.size());
    offerSelection();
    return true;
  }
  return false;
}

bool DocumentView::handleEditing(QKeyEvent *e) {
  const qsizetype from = selectionStart(), to = selectionEnd();
  const bool hasSelection = from != to;
  if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
    if (hasSelection) userEdit(from, to, {});
    else if (e->modifiers() & Qt::ControlModifier) userEdit(wordStart(caret_), caret_, {});
    else userEdit(characterBefore(caret_), caret_, {});
    return true;
  }
  if (e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord)) {
    if (hasSelection) userEdit(from, to, {});
    else userEdit(caret_, e->matches(QKeySequence::Delete) ? target(Motion::NextChar) : wordEnd(caret_), {});
    return true;
  }
  if (e->matches(QKeySequence::DeleteStartOfWord)) {
    userEdit(hasSelection ? from : wordStart(caret_), to, {});
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The document has one kind of line break, also for Shift+Enter.
    userEdit(from, to, lineBreak_);
    return true;
  }
  if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    userEdit(from, to, QStringLiteral("\t"), true);
    return true;
  }
  const QString typed = e->text();
  const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
  if (!typed.isEmpty() && !command && QChar::isPrint(typed.toUcs4().front())) {
    userEdit(from, to, typed, true);
    return true;
  }
  return false;
}

bool DocumentView::event(QEvent *e) {
  if (e->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(e);
    if (isClipboardKey(key)) {
      e->ignore();  // let the menu's shortcut have it
      return true;
    }
    if (isUndoKey(key) || isRedoKey(key) || key->matches(QKeySequence::SelectAll)) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    // Tab is text here, not a move to the next control.
    auto *key = static_cast<QKeyEvent *>(e);
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void DocumentView::keyPressEvent(QKeyEvent *e) {
  deferWraps();
  trimLayouts();
  if (isClipboardKey(e)) {
    e->ignore();
    return;
  }
  e->accept();
  if (isRedoKey(e)) {
    if (!locked_) redo();
  } else if (isUndoKey(e)) {
    if (!locked_) undo();
  } else if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) {
    emit contextMenuKeyPressed(viewport()->mapToGlobal(caretRect().bottomLeft().toPoint()));
  } else if (!handleMotion(e) && !handleEditing(e)) {
    e->ignore();
  }
}

// ---- mouse and drops

void DocumentView::mousePressEvent(QMouseEvent *e) {
  deferWraps();
  commitComposition();  // where it was, before the click moves the caret
  if (e->button() == Qt::RightButton) {
    e->accept();
    emit rightButtonPressed(e->globalPosition().toPoint());
    return;
  }
  if (e->button() == Qt::MiddleButton) return pasteSelectionAt(e->position());
  if (e->button() != Qt::LeftButton) return;
  bool atLineEnd = false;
  const qsizetype pos = positionAt(e->position(), &atLineEnd);
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  lastMouse_ = e->position();
  if (!shift && anchor_ != caret_ && pos >= selectionStart() && pos < selectionEnd()) {
    dragFrom_ = e->position();  // a drag of the selection, or a click on release
    return;
  }
  setSelection(shift ? anchor_ : pos, pos, atLineEnd);
  selecting_ = true;
}

void DocumentView::mouseMoveEvent(QMouseEvent *e) {
  if (dragFrom_ && (e->buttons() & Qt::LeftButton)) {
    if ((e->position() - *dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
      dragFrom_.reset();
      startDrag();
    }
    return;
  }
  if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return;
  lastMouse_ = e->position();
  const bool outside = lastMouse_.y() < 0 || lastMouse_.y() > viewport()->height();
  if (outside && !autoScroll_.isActive()) autoScroll_.start(50, this);
  if (!outside) autoScroll_.stop();
  const QPointF inside(lastMouse_.x(), std::clamp<qreal>(lastMouse_.y(), 0, viewport()->height() - 1));
  select(anchor_, positionAt(inside));
}

void DocumentView::mouseReleaseEvent(QMouseEvent *e) {
  if (dragFrom_) {  // no drag came of it: a click in the selection
    dragFrom_.reset();
    bool atLineEnd = false;
    const qsizetype pos = positionAt(e->position(), &atLineEnd);
    setSelection(pos, pos, atLineEnd);
  }
  if (selecting_) offerSelection();
  selecting_ = false;
  autoScroll_.stop();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const qsizetype pos = positionAt(e->position());
  const qsizetype para = paragraphs_.find(pos);
  const qsizetype end = pos < paragraphEnd(para) ? wordEnd(pos) : pos;
  select(end > pos ? wordStart(end) : pos, end);
  offerSelection();
}

// ---- the X11 selection and dragging out

// A selection made with the mouse or Shift and a key is offered to other
// programs as the X11 selection, which a middle click pastes.
void DocumentView::offerSelection() {
  offerSelection_.stop();
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (anchor_ == caret_ || !clipboard->supportsSelection()) return;
  clipboard->setMimeData(editing::mimeForDocumentText(textRange(selectionStart(), selectionEnd() - selectionStart())),
                         QClipboard::Selection);
}

// What the X11 selection holds goes in at the point clicked, as Paste puts
// it; a locked view takes nothing.
void DocumentView::pasteSelectionAt(QPointF point) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  const QMimeData *mime = clipboard->supportsSelection() ? clipboard->mimeData(QClipboard::Selection) : nullptr;
  if (locked_ || !mime) return;
  const QString text = editing::documentTextFrom(*mime, lineBreak_);
  const qsizetype at = positionAt(point);
  userEdit(at, at, text);
}

// The selection goes out as a copy; the view keeps its text.
void DocumentView::startDrag() {
  auto *drag = new QDrag(this);
  drag->setMimeData(editing::mimeForDocumentText(textRange(selectionStart(), selectionEnd() - selectionStart())));
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void DocumentView::contextMenuEvent(QContextMenuEvent *e) {
  // The mouse's menu has already popped up on the press; the view's own
  // menu never shows.
  e->accept();
  if (e->reason() == QContextMenuEvent::Keyboard)
    emit contextMenuKeyPressed(viewport()->mapToGlobal(caretRect().bottomLeft().toPoint()));
}

// Files dropped from a file manager are left to the frame, which opens them;
// text goes in as Paste puts it. Every drop is a copy, never a move that
// would take the text away from its source, a drag of the view's own
// selection included.
bool DocumentView::takesDrop(const QMimeData *mime) const {
  return app::droppedFiles(mime).isEmpty() && !locked_ && mime->hasText();
}

void DocumentView::dragEnterEvent(QDragEnterEvent *e) {
  if (!takesDrop(e->mimeData())) return e->ignore();
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void DocumentView::dragMoveEvent(QDragMoveEvent *e) {
  if (!takesDrop(e->mimeData())) return e->ignore();
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void DocumentView::dropEvent(QDropEvent *e) {
  if (!takesDrop(e->mimeData())) return e->ignore();
  e->setDropAction(Qt::CopyAction);
  e->accept();
  const qsizetype at = positionAt(e->position());
  if (e->source() == this && at >= selectionStart() && at <= selectionEnd()) return;  // back where it was
  userEdit(at, at, editing::documentTextFrom(*e->mimeData(), lineBreak_));
  setFocus(Qt::MouseFocusReason);
}

// ---- caret, focus, input methods

void DocumentView::restartBlink() {
  caretShown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) blink_.start(flash / 2, this);
  else blink_.stop();
  if (hasFocus()) viewport()->update(caretRect().toAlignedRect().adjusted(-2, 0, 2, 0));
}

void DocumentView::timerEvent(QTimerEvent *e) {
  if (e->timerId() == blink_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update(caretRect().toAlignedRect().adjusted(-2, 0, 2, 0));
  } else if (e->timerId() == extendWraps_.timerId()) {
    extendWraps();
  } else if (e->timerId() == prepareEdit_.timerId()) {
    if (text_.prepareEditAt(selectionStart(), PrepareSliceUnits)) prepareEdit_.stop();
    else prepareEdit_.start(0, this);
  } else if (e->timerId() == offerSelection_.timerId()) {
    offerSelection();
  } else if (e->timerId() == lateCommit_.timerId()) {
    lateCommit_.stop();
    lateCommitAt_ = -1;
    committedAtOnce_.clear();
  } else if (e->timerId() == autoScroll_.timerId()) {
    scrollByLines(lastMouse_.y() < 0 ? -1 : 1);
    const QPointF inside(lastMouse_.x(), std::clamp<qreal>(lastMouse_.y(), 0, viewport()->height() - 1));
    select(anchor_, positionAt(inside));
  } else {
    QAbstractScrollArea::timerEvent(e);
  }
}

void DocumentView::focusInEvent(QFocusEvent *e) {
  QAbstractScrollArea::focusInEvent(e);
  restartBlink();
}

void DocumentView::focusOutEvent(QFocusEvent *e) {
  commitComposition();
  QAbstractScrollArea::focusOutEvent(e);
  blink_.stop();
  viewport()->update();
}

void DocumentView::inputMethodEvent(QInputMethodEvent *e) {
  deferWraps();
  const QString commit = e->commitString();
  if (locked_ && !commit.isEmpty()) {
    e->ignore();
    return;
  }
  if (isSecondCopy(*e)) {
    e->accept();
    return;
  }
  if (lateCommitAt_ >= 0 && preedit_.isEmpty() && !commit.isEmpty() && e->replacementLength() == 0) {
    insertLateCommit(commit);
  } else if (!commit.isEmpty() || e->replacementLength() > 0) {
    qsizetype from = selectionStart(), to = selectionEnd();
    if (e->replacementLength() > 0 || e->replacementStart() != 0) {
      from = inText(caret_ + e->replacementStart());
      to = inText(from + e->replacementLength());
    }
    preedit_.clear();
    userEdit(from, to, commit, true);
  }
  preedit_ = e->preeditString();
  preeditCursor_ = int(preedit_.size());
  preeditFormats_.clear();
  for (const QInputMethodEvent::Attribute &a : e->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = a.start;
    const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
    if (a.type == QInputMethodEvent::TextFormat && format.isValid())
      preeditFormats_.append({a.start, a.length, format});
  }
  dropLayouts(paragraphs_.find(caret_), paragraphs_.find(caret_), 0);
  ensureCaretVisible();
  viewport()->update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
  e->accept();
}

// The input method is asked to commit, and what it still shows composed is
// dropped: the commit is the input method's own, and one that answers over
// its bus (fcitx5) sends it a moment later. It goes in where the
// composition stood, whatever the click or command did meanwhile.
void DocumentView::commitComposition() {
  if (preedit_.isEmpty()) return;
  const qsizetype at = caret_;
  const QString composed = preedit_;
  QGuiApplication::inputMethod()->commit();
  lateCommit_.start(LateCommitMs, this);
  if (preedit_.isEmpty()) {  // committed at once
    committedAtOnce_ = composed;
    return;
  }
  cancelComposition();
  lateCommitAt_ = at;
}

// The text committed at once, sent again by itself before anything else
// came from the input method or the user edited. (An event that clears an
// empty composition brings nothing.)
bool DocumentView::isSecondCopy(const QInputMethodEvent &e) {
  if (e.commitString().isEmpty() && e.preeditString().isEmpty() && e.replacementLength() == 0) return false;
  const QString once = std::exchange(committedAtOnce_, QString());
  return !once.isEmpty() && lateCommit_.isActive() && lateCommitAt_ < 0 && e.commitString() == once &&
         e.preeditString().isEmpty() && e.replacementLength() == 0;
}

// The selection stays where the user has put it since.
void DocumentView::insertLateCommit(const QString &commit) {
  const qsizetype at = inText(lateCommitAt_), anchor = anchor_, caret = caret_;
  lateCommit_.stop();
  lateCommitAt_ = -1;
  edit(at, at, commit, false);
  select(moved(anchor, at, at, commit.size()), moved(caret, at, at, commit.size()));
}

void DocumentView::cancelComposition() {
  if (preedit_.isEmpty()) return;
  preedit_.clear();
  preeditFormats_.clear();
  QGuiApplication::inputMethod()->reset();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
  dropLayouts(paragraphs_.find(caret_), paragraphs_.find(caret_), 0);
  viewport()->update();
}

// Before a command moves the caret or edits, the composition is committed;
// positions meant for the text without it follow the committed text.
void DocumentView::endComposition(qsizetype &a, qsizetype &b) {
  if (preedit_.isEmpty()) return;
  const qsizetype from = selectionStart(), to = selectionEnd(), size = text_.size();
  commitComposition();
  const qsizetype added = text_.size() - size + (to - from);
  a = moved(a, from, to, added);
  b = moved(b, from, to, added);
}

// The input method sees the caret's paragraph, or as much of a long one
// around the caret as it can use.
QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto *self = const_cast<DocumentView *>(this);
  const qsizetype para = paragraphs_.find(caret_);
  qsizetype start = std::max(paragraphs_.start(para), caret_ - SurroundingReach);
  if (start > paragraphs_.start(para) && text_.at(start).isLowSurrogate()) ++start;
  qsizetype end = std::min(paragraphEnd(para), caret_ + SurroundingReach);
  if (end < paragraphEnd(para) && text_.at(end).isLowSurrogate()) --end;
  switch (query) {
    case Qt::ImEnabled: return !locked_;
    case Qt::ImCursorRectangle: return self->caretRect().translated(viewport()->pos());
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(caret_ - start);
    case Qt::ImAnchorPosition: return int(std::clamp(anchor_, start, end) - start);
    case Qt::ImSurroundingText: return text_.mid(start, end - start);
    case Qt::ImCurrentSelection: return text_.mid(selectionStart(), selectionEnd() - selectionStart());
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImReadOnly: return locked_;
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace koromi::document
