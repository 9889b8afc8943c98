#include "document/documentview.h"

#include <QApplication>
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

constexpr qreal Margin = 4;       // left and right of the text
constexpr qreal TopInset = 2;
constexpr size_t MaxLayouts = 4000;  // laid-out paragraphs kept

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

DocumentView::DocumentView(QWidget *parent) : QAbstractScrollArea(parent) {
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
  verticalScrollBar()->setSingleStep(1);
  updateScrollBar();
}

DocumentView::~DocumentView() = default;

// ---- text and edits

void DocumentView::load(const QString &text, std::vector<cp932::AltForm> altForms) {
  buffer_.load(text, std::move(altForms));
  anchor_ = caret_ = 0;
  top_ = {};
  dropLayouts();
  verticalScrollBar()->setValue(0);
  updateScrollBar();
  viewport()->update();
  emit contentsChanged(0, 0, text_.size());
}

// Follows an edit the buffer has made.
void DocumentView::apply(TextChange change) {
  const qsizetype first = paragraphs_.find(change.pos);
  const qsizetype last = paragraphs_.find(change.pos + change.added);
  if (change.paragraphsGained == 0)
    dropLayouts(first, last);
  else
    dropLayouts();
  top_.para = std::min(top_.para, paragraphs_.count() - 1);
  top_.line = std::min(top_.line, lineCount(top_.para) - 1);
  updateScrollBar();
  viewport()->update();
  emit contentsChanged(change.pos, change.removed, change.added);
}

void DocumentView::edit(qsizetype from, qsizetype to, const QString &text, bool typing) {
  apply(buffer_.replace(from, to, text, {anchor_, caret_}, typing));
}

void DocumentView::replaceRange(qsizetype from, qsizetype to, const QString &text) {
  from = std::clamp<qsizetype>(from, 0, text_.size());
  to = std::clamp<qsizetype>(to, from, text_.size());
  applyKeepingSelection(buffer_.replace(from, to, text, {anchor_, caret_}));
}

void DocumentView::setText(const QString &text) {
  if (const std::optional<TextChange> change = buffer_.assign(text, {anchor_, caret_}))
    applyKeepingSelection(*change);
}

void DocumentView::applyKeepingSelection(TextChange change) {
  const qsizetype to = change.pos + change.removed;
  const qsizetype anchor = moved(anchor_, change.pos, to, change.added);
  const qsizetype caret = moved(caret_, change.pos, to, change.added);
  apply(change);
  select(anchor, caret);
}

void DocumentView::setLocked(bool locked) {
  locked_ = locked;
  setAttribute(Qt::WA_InputMethodEnabled, !locked);
  preedit_.clear();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImReadOnly);
}

// An edit by the user's own hand: refused while locked, caret behind it.
void DocumentView::userEdit(qsizetype from, qsizetype to, const QString &text, bool typing) {
  if (locked_ || (from == to && text.isEmpty())) return;
  edit(from, to, text, typing);
  select(from + text.size(), from + text.size());
}

void DocumentView::restore(TextBuffer::Step step) {
  apply(step.change);
  select(step.selection.anchor, step.selection.caret);
}

void DocumentView::undo() {
  if (buffer_.canUndo()) restore(buffer_.undo());
}

void DocumentView::redo() {
  if (buffer_.canRedo()) restore(buffer_.redo());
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

void DocumentView::select(qsizetype anchor, qsizetype caret) {
  anchor_ = inText(anchor);
  caret_ = inText(caret);
  preferredX_ = -1;
  ensureCaretVisible();
  restartBlink();
  viewport()->update();
}

// ---- layout

qreal DocumentView::availableWidth() const {
  return std::max<qreal>(viewport()->width() - 2 * Margin, 10);
}

QTextLayout *DocumentView::layout(qsizetype para) {
  auto found = layouts_.find(para);
  if (found != layouts_.end()) return found->second.get();
  // A lone CR stays in the paragraph's text; Qt draws it as nothing.
  const qsizetype start = paragraphs_.start(para);
  auto l = std::make_unique<QTextLayout>(text_.mid(start, paragraphEnd(para) - start),
                                         font(), viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * QFontMetricsF(font()).horizontalAdvance(u' '));
  l->setTextOption(option);
  l->setCacheEnabled(true);
  const qsizetype caretPara = paragraphs_.find(caret_);
  if (!preedit_.isEmpty() && para == caretPara) l->setPreeditArea(int(caret_ - start), preedit_);
  l->beginLayout();
  qreal y = 0;
  for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
    line.setLineWidth(availableWidth());
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  l->endLayout();
  return layouts_.emplace(para, std::move(l)).first->second.get();
}

void DocumentView::dropLayouts() { layouts_.clear(); }

void DocumentView::dropLayouts(qsizetype first, qsizetype last) {
  for (qsizetype para = first; para <= last; ++para) layouts_.erase(para);
}

qreal DocumentView::lineHeight(Line l) { return layout(l.para)->lineAt(l.line).height(); }

DocumentView::Line DocumentView::lineOf(qsizetype pos) {
  const qsizetype para = paragraphs_.find(pos);
  QTextLayout *l = layout(para);
  const qsizetype start = paragraphs_.start(para);
  const QTextLine line = l->lineForTextPosition(pos == caret_ ? caretColumn(start) : int(pos - start));
  return {para, line.isValid() ? line.lineNumber() : l->lineCount() - 1};
}

bool DocumentView::nextLine(Line &l) {
  if (l.line + 1 < lineCount(l.para)) {
    ++l.line;
    return true;
  }
  if (l.para + 1 >= paragraphs_.count()) return false;
  l = {l.para + 1, 0};
  return true;
}

bool DocumentView::previousLine(Line &l) {
  if (l.line > 0) {
    --l.line;
    return true;
  }
  if (l.para == 0) return false;
  l = {l.para - 1, lineCount(l.para - 1) - 1};
  return true;
}

qreal DocumentView::lineY(Line target) {
  constexpr qreal below = std::numeric_limits<qreal>::infinity();
  if (target < top_) return -below;
  qreal y = TopInset;
  for (Line l = top_; l < target;) {
    y += lineHeight(l);
    if (y > viewport()->height() || !nextLine(l)) return below;
  }
  return y;
}

qsizetype DocumentView::positionAt(QPointF point) {
  Line l = top_;
  qreal y = TopInset;
  while (y + lineHeight(l) <= point.y()) {
    Line next = l;
    if (!nextLine(next)) break;
    y += lineHeight(l);
    l = next;
  }
  const QTextLine line = layout(l.para)->lineAt(l.line);
  return inText(paragraphs_.start(l.para) + line.xToCursor(point.x() - Margin));
}

// Where the caret stands in its paragraph's layout, inside a composition too.
int DocumentView::caretColumn(qsizetype paragraphStart) const {
  return int(caret_ - paragraphStart) + (preedit_.isEmpty() ? 0 : preeditCursor_);
}

QRectF DocumentView::caretRect() {
  const Line l = lineOf(caret_);
  const qreal y = lineY(l);
  if (!std::isfinite(y)) return {};
  const QTextLine line = layout(l.para)->lineAt(l.line);
  const qreal x = line.cursorToX(caretColumn(paragraphs_.start(l.para)));
  return {Margin + x, y, 1, line.height()};
}

// The selected part of a paragraph [start, end), in its layout's positions.
QList<QTextLayout::FormatRange> DocumentView::selectionIn(qsizetype start, qsizetype end) const {
  const qsizetype from = selectionStart(), to = selectionEnd();
  if (from == to || from > end || to <= start || !preedit_.isEmpty()) return {};
  QTextLayout::FormatRange range;
  range.start = int(std::max(from, start) - start);
  range.length = int(std::min(to, end) - start) - range.start;
  range.format.setBackground(palette().brush(QPalette::Highlight));
  range.format.setForeground(palette().brush(QPalette::HighlightedText));
  return {range};
}

void DocumentView::paintEvent(QPaintEvent *e) {
  if (layouts_.size() > MaxLayouts) dropLayouts();
  QPainter p(viewport());
  p.fillRect(e->rect(), palette().brush(QPalette::Base));
  p.setClipRect(QRectF(0, TopInset, viewport()->width(), viewport()->height()));  // not the lines above
  p.setPen(palette().color(QPalette::Text));
  const qsizetype caretPara = paragraphs_.find(caret_);
  qreal y = TopInset - layout(top_.para)->lineAt(top_.line).y();
  for (qsizetype para = top_.para; para < paragraphs_.count() && y < viewport()->height(); ++para) {
    QTextLayout *l = layout(para);
    const qsizetype start = paragraphs_.start(para);
    l->draw(&p, QPointF(Margin, y), selectionIn(start, paragraphEnd(para)));
    if (para == caretPara && hasFocus() && caretShown_)
      l->drawCursor(&p, QPointF(Margin, y), caretColumn(start),
                    style()->pixelMetric(QStyle::PM_TextCursorWidth));
    y += l->boundingRect().height();
  }
}

// ---- scrolling

void DocumentView::setTop(Line top) {
  top_ = top;
  const QSignalBlocker quiet(verticalScrollBar());
  verticalScrollBar()->setValue(int(std::min<qsizetype>(top.para, verticalScrollBar()->maximum())));
  viewport()->update();
}

void DocumentView::scrollContentsBy(int, int) {
  const qsizetype para = verticalScrollBar()->value();
  if (para != top_.para) {
    top_ = {para, 0};
    viewport()->update();
  }
}

void DocumentView::scrollByLines(int lines) {
  Line l = top_;
  const qsizetype last = lastTopParagraph();
  for (; lines > 0 && l.para < last && nextLine(l); --lines) {}
  for (; lines < 0 && previousLine(l); ++lines) {}
  setTop(l);
}

// The first paragraph shown when the end of the text is at the bottom.
qsizetype DocumentView::lastTopParagraph() {
  qsizetype para = paragraphs_.count() - 1;
  qreal h = layout(para)->boundingRect().height();
  while (para > 0) {
    const qreal above = layout(para - 1)->boundingRect().height();
    if (h + above > viewport()->height() - TopInset) break;
    h += above;
    --para;
  }
  return para;
}

void DocumentView::updateScrollBar() {
  QScrollBar *bar = verticalScrollBar();
  const QSignalBlocker quiet(bar);
  const int lines = std::max(1, int(viewport()->height() / QFontMetricsF(font()).height()));
  bar->setRange(0, int(std::max<qsizetype>(lastTopParagraph(), 0)));
  bar->setPageStep(lines);
  bar->setValue(int(top_.para));
}

void DocumentView::showAtBottom(Line l) {
  qreal h = lineHeight(l);
  for (Line up = l; previousLine(up);) {
    h += lineHeight(up);
    if (h > viewport()->height() - TopInset) break;
    l = up;
  }
  setTop(l);
}

void DocumentView::ensureCaretVisible() {
  if (viewport()->height() <= 0) return;
  const Line l = lineOf(caret_);
  if (l < top_) return setTop(l);
  const qreal y = lineY(l);
  if (!std::isfinite(y) || y + lineHeight(l) > viewport()->height()) showAtBottom(l);
}

void DocumentView::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  dropLayouts();
  top_.line = 0;
  updateScrollBar();
}

void DocumentView::changeEvent(QEvent *e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    dropLayouts();
    top_.line = 0;
    updateScrollBar();
    viewport()->update();
  }
}

void DocumentView::wheelEvent(QWheelEvent *e) {
  const int steps = e->angleDelta().y() / 40;  // three lines a notch
  if (steps != 0) scrollByLines(-steps);
  e->accept();
}

// ---- moving

qsizetype DocumentView::wordEnd(qsizetype pos) {
  const qsizetype para = paragraphs_.find(pos), start = paragraphs_.start(para);
  const qsizetype end = paragraphEnd(para);
  if (pos >= end) return para + 1 < paragraphs_.count() ? paragraphs_.start(para + 1) : end;
  const QString shown = text_.mid(start, end - start);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
  words.setPosition(int(pos - start));
  qsizetype next = words.toNextBoundary();
  while (next > 0 && next < shown.size() && shown[next - 1].isSpace() && shown[next].isSpace())
    next = words.toNextBoundary();
  return next < 0 ? end : start + next;
}

qsizetype DocumentView::wordStart(qsizetype pos) {
  const qsizetype para = paragraphs_.find(pos), start = paragraphs_.start(para);
  if (pos <= start) return para > 0 ? paragraphEnd(para - 1) : 0;
  const QString shown = text_.mid(start, paragraphEnd(para) - start);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
  words.setPosition(int(pos - start));
  qsizetype previous = words.toPreviousBoundary();
  while (previous > 0 && shown[previous].isSpace()) previous = words.toPreviousBoundary();
  return previous < 0 ? start : start + previous;
}

// Backspace takes back one character: a code point, or a whole line break.
qsizetype DocumentView::characterBefore(qsizetype pos) const {
  if (pos == 0) return 0;
  if (pos == paragraphs_.start(paragraphs_.find(pos))) return paragraphEnd(paragraphs_.find(pos) - 1);
  const bool pair = pos > 1 && text_.at(pos - 1).isLowSurrogate() && text_.at(pos - 2).isHighSurrogate();
  return pos - (pair ? 2 : 1);
}

qsizetype DocumentView::verticalTarget(int lines) {
  Line l = lineOf(caret_);
  QTextLayout *from = layout(l.para);
  if (preferredX_ < 0)
    preferredX_ = from->lineAt(l.line).cursorToX(int(caret_ - paragraphs_.start(l.para)));
  bool moved = false;
  for (; lines > 0 && nextLine(l); --lines) moved = true;
  for (; lines < 0 && previousLine(l); ++lines) moved = true;
  if (!moved) return lines > 0 ? text_.size() : 0;
  const QTextLine line = layout(l.para)->lineAt(l.line);
  return paragraphs_.start(l.para) + line.xToCursor(preferredX_);
}

qsizetype DocumentView::target(Motion m) {
  const qsizetype para = paragraphs_.find(caret_), start = paragraphs_.start(para);
  const int pageLines = std::max(1, int(viewport()->height() / QFontMetricsF(font()).height()) - 1);
  switch (m) {
    case Motion::NextChar:
      if (caret_ >= paragraphEnd(para))
        return para + 1 < paragraphs_.count() ? paragraphs_.start(para + 1) : caret_;
      return start + layout(para)->nextCursorPosition(int(caret_ - start));
    case Motion::PreviousChar:
      if (caret_ <= start) return para > 0 ? paragraphEnd(para - 1) : 0;
      return start + layout(para)->previousCursorPosition(int(caret_ - start));
    case Motion::NextWord: return wordEnd(caret_);
    case Motion::PreviousWord: return wordStart(caret_);
    case Motion::NextLine: return verticalTarget(1);
    case Motion::PreviousLine: return verticalTarget(-1);
    case Motion::NextPage: scrollByLines(pageLines); return verticalTarget(pageLines);
    case Motion::PreviousPage: scrollByLines(-pageLines); return verticalTarget(-pageLines);
    case Motion::LineStart:
    case Motion::LineEnd: {
      const Line l = lineOf(caret_);
      const QTextLine line = layout(para)->lineAt(l.line);
      if (m == Motion::LineStart) return start + line.textStart();
      qsizetype end = start + line.textStart() + line.textLength();
      if (l.line + 1 < lineCount(para) && end > start && text_.at(end - 1).isSpace()) --end;
      return std::min(end, paragraphEnd(para));
    }
    case Motion::DocumentStart: return 0;
    case Motion::DocumentEnd: return text_.size();
  }
  return caret_;
}

void DocumentView::moveTo(qsizetype pos, bool extend, bool keepX) {
  const qreal x = preferredX_;
  select(extend ? anchor_ : pos, pos);
  if (keepX) preferredX_ = x;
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
    moveTo(target(k.motion), extend, vertical);
    return true;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    select(0, text_.size());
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
  if (layouts_.size() > MaxLayouts) dropLayouts();
  if (isClipboardKey(e)) {
    e->ignore();
    return;
  }
  e->accept();
  if (isRedoKey(e)) {
    if (!locked_) redo();
  } else if (isUndoKey(e)) {
    if (!locked_) undo();
  } else if (!handleMotion(e) && !handleEditing(e)) {
    e->ignore();
  }
}

// ---- mouse and drops

void DocumentView::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::RightButton) {
    e->accept();
    emit rightButtonPressed(e->globalPosition().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  const qsizetype pos = positionAt(e->position());
  select((e->modifiers() & Qt::ShiftModifier) ? anchor_ : pos, pos);
  selecting_ = true;
  lastMouse_ = e->position();
}

void DocumentView::mouseMoveEvent(QMouseEvent *e) {
  if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return;
  lastMouse_ = e->position();
  const bool outside = lastMouse_.y() < 0 || lastMouse_.y() > viewport()->height();
  if (outside && !autoScroll_.isActive()) autoScroll_.start(50, this);
  if (!outside) autoScroll_.stop();
  const QPointF inside(lastMouse_.x(), std::clamp<qreal>(lastMouse_.y(), 0, viewport()->height() - 1));
  select(anchor_, positionAt(inside));
}

void DocumentView::mouseReleaseEvent(QMouseEvent *) {
  selecting_ = false;
  autoScroll_.stop();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const qsizetype pos = positionAt(e->position());
  const qsizetype para = paragraphs_.find(pos);
  const qsizetype end = pos < paragraphEnd(para) ? wordEnd(pos) : pos;
  select(end > pos ? wordStart(end) : pos, end);
}

void DocumentView::contextMenuEvent(QContextMenuEvent *e) {
  // The mouse's menu has already popped up on the press; the view's own
  // menu never shows.
  e->accept();
  if (e->reason() == QContextMenuEvent::Keyboard)
    emit contextMenuKeyPressed(viewport()->mapToGlobal(caretRect().bottomLeft().toPoint()));
}

void DocumentView::dragEnterEvent(QDragEnterEvent *e) {
  if (!locked_ && e->mimeData()->hasText()) e->acceptProposedAction();
  else e->ignore();
}

void DocumentView::dragMoveEvent(QDragMoveEvent *e) {
  if (!locked_ && e->mimeData()->hasText()) e->acceptProposedAction();
  else e->ignore();
}

void DocumentView::dropEvent(QDropEvent *e) {
  if (locked_ || !e->mimeData()->hasText()) return e->ignore();
  e->acceptProposedAction();
  const qsizetype at = positionAt(e->position());
  userEdit(at, at, e->mimeData()->text());
  setFocus(Qt::MouseFocusReason);
}

// ---- caret, focus, input methods

void DocumentView::restartBlink() {
  caretShown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) blink_.start(flash / 2, this);
  else blink_.stop();
  if (hasFocus()) viewport()->update();
}

void DocumentView::timerEvent(QTimerEvent *e) {
  if (e->timerId() == blink_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update(caretRect().toAlignedRect().adjusted(-2, 0, 2, 0));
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
  QAbstractScrollArea::focusOutEvent(e);
  blink_.stop();
  viewport()->update();
}

void DocumentView::inputMethodEvent(QInputMethodEvent *e) {
  const QString commit = e->commitString();
  if (locked_ && !commit.isEmpty()) {
    e->ignore();
    return;
  }
  if (!commit.isEmpty() || e->replacementLength() > 0) {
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
  for (const QInputMethodEvent::Attribute &a : e->attributes())
    if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = a.start;
  layouts_.erase(paragraphs_.find(caret_));
  ensureCaretVisible();
  viewport()->update();
  e->accept();
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto *self = const_cast<DocumentView *>(this);
  const qsizetype para = paragraphs_.find(caret_), start = paragraphs_.start(para);
  switch (query) {
    case Qt::ImEnabled: return !locked_;
    case Qt::ImCursorRectangle: return self->caretRect().translated(viewport()->pos());
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(caret_ - start);
    case Qt::ImAnchorPosition: return int(std::clamp(anchor_, start, paragraphEnd(para)) - start);
    case Qt::ImSurroundingText: return text_.mid(start, paragraphEnd(para) - start);
    case Qt::ImCurrentSelection: return text_.mid(selectionStart(), selectionEnd() - selectionStart());
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImReadOnly: return locked_;
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace koromi::document
