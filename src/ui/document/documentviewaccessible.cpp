/*
 * Answers Qt's accessibility queries about a document view: its role, state and name, its text by
 * offset and unit, its selection, and where characters stand on the screen. Little is stored here:
 * each query goes to the view, which owns text, caret and layouts. Text queries clamp the offset,
 * find the unit around it as a half-open range, and return the range's text together with its
 * ends. Edits from assistive tools run through one function that respects the view's lock and
 * hands over to the view's own user edit.
 */
#include "ui/document/documentviewaccessible.h"

#include "ui/document/documentview.h"
#include "ui/editing/mimetext.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <cmath>

namespace koromi::document {
namespace {

// An event's text beyond this is left out: the bus carries each event in one
// message, and a reader speaks no more of it.
constexpr qsizetype MaxEventText = 1 << 20;
// A sentence look-up copies at most 8192 units, so its cost stays bounded in a very long
// paragraph. A sentence that reaches further is cut at the window's edge.
constexpr qsizetype SentenceReach = 4096;  // on each side, for a sentence look-up
constexpr qsizetype GraphemeContext = 16;

// Returns null for any other object, which tells Qt to ask its other factories.
QAccessibleInterface *viewFactory(const QString &, QObject *object) {
  if (auto *view = qobject_cast<DocumentView *>(object)) return new DocumentViewAccessible(view);
  return nullptr;
}

}  // namespace

DocumentViewAccessible::DocumentViewAccessible(DocumentView *view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

// The static's initializer runs once, so this may be called for each new view.
void DocumentViewAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(viewFactory);
    return true;
  }();
  (void)installed;
}

// `mid` stops at the end of the text, and a length of 3,000,000 is cut to 1,048,576 units before
// anything is copied.
QString DocumentViewAccessible::eventText(const GapText &text, qsizetype pos, qsizetype length) {
  return text.mid(pos, std::min(length, MaxEventText));
}

// The constructor accepts nothing but a DocumentView, so the cast needs no check.
DocumentView *DocumentViewAccessible::view() const { return static_cast<DocumentView *>(widget()); }

QAccessible::Role DocumentViewAccessible::role() const { return QAccessible::EditableText; }

// Read anew at each query, so a change of the lock shows at once; `editable` and `readOnly` must
// stay opposites.
QAccessible::State DocumentViewAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.multiLine = true;
  s.selectableText = true;
  s.editable = !view()->isLocked();
  s.readOnly = view()->isLocked();
  return s;
}

// The document's caption, which its window bears.
QString DocumentViewAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    if (!view()->accessibleName().isEmpty()) return view()->accessibleName();
    // The nearest ancestor with a title wins; when there is none, the base class answers.
    for (const QWidget *w = view()->parentWidget(); w; w = w->parentWidget())
      if (!w->windowTitle().isEmpty()) return w->windowTitle();
  }
  return QAccessibleWidget::text(t);
}

// The result is an untyped pointer, so each cast must pick the matching base first: the bases lie
// at different addresses within the object, and a plain `this` would be read as the wrong one.
void *DocumentViewAccessible::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
  if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface *>(this);
  return QAccessibleWidget::interface_cast(t);
}

// ---- selection and caret

void DocumentViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
  *startOffset = *endOffset = 0;
  // Both offsets are already 0 here, so an unknown index or an empty selection answers with an
  // empty range.
  if (selectionIndex != 0 || selectionCount() == 0) return;
  *startOffset = int(view()->selectionStart());
  *endOffset = int(view()->selectionEnd());
}

int DocumentViewAccessible::selectionCount() const {
  return view()->selectionStart() == view()->selectionEnd() ? 0 : 1;
}

// The view has one selection, so adding one replaces it.
void DocumentViewAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

// Collapses the selection onto the caret; the text stays.
void DocumentViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) view()->select(view()->caret(), view()->caret());
}

void DocumentViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0) view()->select(startOffset, endOffset);
}

int DocumentViewAccessible::cursorPosition() const { return int(view()->caret()); }

void DocumentViewAccessible::setCursorPosition(int position) { view()->select(position, position); }

// ---- text by offsets and units

int DocumentViewAccessible::characterCount() const { return int(view()->textLength()); }

// A negative end means the end of the text. With 10 units, (4, -1) gives 4 to 10. The end is
// clamped from `from` upwards, so a reversed (6, 2) gives the empty range at 6.
QString DocumentViewAccessible::text(int startOffset, int endOffset) const {
  const qsizetype size = view()->textLength();
  const qsizetype from = std::clamp<qsizetype>(startOffset, 0, size);
  const qsizetype to = endOffset < 0 ? size : std::clamp<qsizetype>(endOffset, from, size);
  return view()->textRange(from, to - from);
}

QString DocumentViewAccessible::answer(Range r, int *startOffset, int *endOffset) const {
  *startOffset = int(r.start);
  *endOffset = int(r.end);
  return view()->textRange(r.start, r.end - r.start);
}

QString DocumentViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
  // The offset behind the last character is valid too: a caret can stand there.
  const qsizetype pos = std::clamp<qsizetype>(offset, 0, view()->textLength());
  return answer(unitAt(pos, boundaryType), startOffset, endOffset);
}

QString DocumentViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                 int *startOffset, int *endOffset) const {
  const qsizetype pos = std::clamp<qsizetype>(offset, 0, view()->textLength());
  const Range at = unitAt(pos, boundaryType);
  // There is no unit before the first. Otherwise the unit that holds the character just before
  // this one's start is the answer: with units 0 to 4 and 4 to 9, offset 6 finds start 4 and then
  // looks up 3, which gives 0 to 4.
  if (at.start == 0) return answer({0, 0}, startOffset, endOffset);
  return answer(unitAt(at.start - 1, boundaryType), startOffset, endOffset);
}

QString DocumentViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const {
  const qsizetype size = view()->textLength();
  const qsizetype pos = std::clamp<qsizetype>(offset, 0, size);
  // The end of a range belongs to the next unit, so looking up `at.end` gives that unit. At the
  // end of the text the answer is empty.
  const Range at = unitAt(pos, boundaryType);
  if (at.end >= size) return answer({size, size}, startOffset, endOffset);
  return answer(unitAt(at.end, boundaryType), startOffset, endOffset);
}

DocumentViewAccessible::Range DocumentViewAccessible::unitAt(qsizetype pos,
                                                             QAccessible::TextBoundaryType boundary) const {
  switch (boundary) {
    case QAccessible::CharBoundary: return characterAt(pos);
    case QAccessible::WordBoundary: return wordAt(pos);
    case QAccessible::SentenceBoundary: return sentenceAt(pos);
    case QAccessible::LineBoundary: return lineAt(pos);
    case QAccessible::ParagraphBoundary: return paragraphAt(pos);
    case QAccessible::NoBoundary: return {0, view()->textLength()};
  }
  // Reached only by a value outside the enumeration.
  return characterAt(pos);
}

// A line break is one character, as the caret steps over it.
DocumentViewAccessible::Range DocumentViewAccessible::characterAt(qsizetype pos) const {
  DocumentView *v = view();
  const qsizetype size = v->textLength();
  pos = v->inText(pos);
  if (pos >= size) return {size, size};
  const qsizetype para = v->paragraphs_.find(pos), end = v->paragraphEnd(para);
  // From the paragraph's end on, the position is in the line break. The range runs to the next
  // paragraph's start, so a break of two units is still one character.
  if (pos >= end) return {end, para + 1 < v->paragraphs_.count() ? v->paragraphs_.start(para + 1) : size};
  // Only the text near the position is copied, not the paragraph, which may be huge. At 100 in a
  // paragraph from 0 to 500 the window is 84 to 116, and the finder starts at 16 in it.
  const qsizetype from = std::max(v->paragraphs_.start(para), pos - GraphemeContext);
  const qsizetype to = std::min(end, pos + GraphemeContext);
  const QString around = v->textRange(from, to - from);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, around);
  graphemes.setPosition(int(pos - from));
  const qsizetype start = graphemes.isAtBoundary() ? pos - from : graphemes.toPreviousBoundary();
  graphemes.setPosition(int(start));
  const qsizetype next = graphemes.toNextBoundary();
  // Finder results count from the window's start, so `from` is added back. Without a further
  // boundary the range still ends behind `pos`, so a reader stepping by characters moves on.
  return {from + start, next > start ? from + next : pos + 1};
}

// As a double click selects it.
DocumentViewAccessible::Range DocumentViewAccessible::wordAt(qsizetype pos) const {
  DocumentView *v = view();
  pos = v->inText(pos);
  if (pos >= v->paragraphEnd(v->paragraphs_.find(pos))) return characterAt(pos);
  const qsizetype end = v->wordEnd(pos);
  const qsizetype start = v->wordStart(end);
  // The range must hold `pos`, since the look-ups before and after step from its ends. Where the
  // word found does not, the single character stands in.
  if (start > pos || end <= pos) return characterAt(pos);
  return {start, end};
}

// The window is clipped to the paragraph, so a sentence does not run across a line break into the
// next one. At 10,000 in a paragraph from 0 to 50,000 it is 5904 to 14,096, and this is also the
// answer when no sentence boundary lies inside.
DocumentViewAccessible::Range DocumentViewAccessible::sentenceAt(qsizetype pos) const {
  DocumentView *v = view();
  const Range paragraph = paragraphAt(pos);
  const qsizetype from = std::max(paragraph.start, pos - SentenceReach);
  const qsizetype to = std::min(paragraph.end, pos + SentenceReach);
  const QString around = v->textRange(from, to - from);
  QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, around);
  sentences.setPosition(int(pos - from));
  const qsizetype start = sentences.isAtBoundary() ? pos - from : sentences.toPreviousBoundary();
  sentences.setPosition(int(start));
  const qsizetype next = sentences.toNextBoundary();
  // The finder answers -1 where it has no boundary: the start then falls back to the window's
  // start and the end to the window's end.
  return {from + std::max<qsizetype>(start, 0), next > start ? from + next : to};
}

// The line as it is shown, with the line break behind its paragraph's last.
DocumentViewAccessible::Range DocumentViewAccessible::lineAt(qsizetype pos) const {
  DocumentView *v = view();
  pos = v->inText(pos);
  const DocumentView::Line l = v->lineOf(pos);
  // Positions in a layout count from its piece, so the piece's start is added: a line at 80 in a
  // piece that starts at 4090 begins at 4170. Until the wrap job has passed, a line may end early
  // at a piece's first cut, so the same offset can later answer with another range.
  const QTextLine line = v->layout(l)->lineAt(l.line);
  const qsizetype start = v->pieceStart(l) + line.textStart();
  if (v->isLastOfParagraph(l)) return {start, paragraphAt(pos).end};
  return {start, start + line.textLength()};
}

DocumentViewAccessible::Range DocumentViewAccessible::paragraphAt(qsizetype pos) const {
  const DocumentView *v = view();
  const qsizetype para = v->paragraphs_.find(pos);
  // The end is the next paragraph's start, so the line break belongs to the paragraph it closes;
  // the last one ends with the text.
  const qsizetype end = para + 1 < v->paragraphs_.count() ? v->paragraphs_.start(para + 1) : v->textLength();
  return {v->paragraphs_.start(para), end};
}

// ---- where characters are shown

QRect DocumentViewAccessible::characterRect(int offset) const {
  DocumentView *v = view();
  const Range c = characterAt(offset);
  const QRectF shown = v->characterRect(c.start, c.end);
  // The view gives a null rectangle for a line above or below what it shows; a shown character is
  // at least 1 wide.
  if (shown.isNull()) return {};
  return QRect(v->viewport()->mapToGlobal(shown.topLeft().toPoint()), shown.size().toSize());
}

int DocumentViewAccessible::offsetAtPoint(const QPoint &point) const {
  DocumentView *v = view();
  const QPoint inside = v->viewport()->mapFromGlobal(point);
  // Outside the viewport there is no character. Inside, a point below the last line still gets a
  // position on that line.
  if (!v->viewport()->rect().contains(inside)) return -1;
  return int(v->positionAt(inside));
}

void DocumentViewAccessible::scrollToSubstring(int startIndex, int) {
  DocumentView *v = view();
  const DocumentView::Line l = v->lineOf(std::clamp<qsizetype>(startIndex, 0, v->textLength()));
  const qreal y = v->lineY(l);
  // `lineY` is infinite for a line out of view, and just then the view scrolls. `lastTop` caps the
  // new top, so the last page stays filled.
  if (!std::isfinite(y) || y < 0) v->setTop(std::min(l, v->lastTop()));
}

// Plain text: the whole text has one run of no particular attributes.
QString DocumentViewAccessible::attributes(int, int *startOffset, int *endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// ---- editing, as the user's own

void DocumentViewAccessible::userReplace(qsizetype from, qsizetype to, const QString &text) {
  // A locked view ignores the request without a report.
  DocumentView *v = view();
  if (v->isLocked()) return;
  from = v->inText(from);
  // A reversed range becomes empty: from 8 to 3 turns into an insertion at 8, and nothing is
  // removed.
  to = std::max(from, v->inText(to));
  QMimeData plain;
  plain.setText(text);
  // The text is converted with the document's own line break before it goes in.
  v->userEdit(from, to, editing::documentTextFrom(plain, v->lineBreak()));
}

void DocumentViewAccessible::deleteText(int startOffset, int endOffset) {
  userReplace(startOffset, endOffset, {});
}

void DocumentViewAccessible::insertText(int offset, const QString &text) { userReplace(offset, offset, text); }

void DocumentViewAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
  userReplace(startOffset, endOffset, text);
}

}  // namespace koromi::document
