// The document view's layout, painting and scrolling.
//
// Qt lays a run without break opportunities out in time that grows with the
// square of its length, and a layout's memory grows with its text. So a
// paragraph longer than PieceLength is laid out in pieces of about that
// length. At first each is cut at a line-break opportunity near its nominal
// end, or at a grapheme boundary where there is none: such a cut depends
// only on the text around it, so any piece can be laid out at once without
// the ones before it, but a line ends early there. A job on the event loop
// then finds, from the paragraph's start, where each piece's last line would
// be followed by the next, and the pieces start there instead: the lines
// wrap as in one layout of the whole paragraph. Only the pieces shown or
// moved through are laid out.
#include "ui/document/documentview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethod>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace koromi::document {
namespace {

constexpr qreal Margin = 4;  // left and right of the text
constexpr qreal TopInset = 2;
constexpr qsizetype PieceLength = 4096;
constexpr qsizetype CutReach = 512;   // how far back a cut looks for a break opportunity
constexpr qsizetype CutContext = 16;  // text around a cut that its boundaries depend on
constexpr size_t MaxLayouts = 4000;
constexpr qsizetype MaxLaidOutUnits = 1 << 20;
constexpr qint64 SliceMs = 3;  // of the wrap job, so that keys wait no longer
constexpr int InputPauseMs = 50;

// Where to cut a window of text that starts CutReach + CutContext before its
// nominal cut `at`: at the last line-break opportunity before `at`, else at the
// last grapheme boundary. The first CutContext units are never chosen, since
// the window's own start looks like a boundary to the finders.
qsizetype pieceCut(const QString &text, qsizetype at) {
  for (auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(at);
    const qsizetype cut = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    if (cut > CutContext) return cut;
  }
  return text[at - 1].isHighSurrogate() ? at - 1 : at;
}

}  // namespace

qreal DocumentView::availableWidth() const {
  return std::max<qreal>(viewport()->width() - 2 * Margin, 10);
}

int DocumentView::linesPerPage() const {
  return std::max(1, int(viewport()->height() / QFontMetricsF(font()).height()) - 1);
}

// ---- pieces

qsizetype DocumentView::gridCount(qsizetype para) const {
  const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
  return length <= PieceLength ? 1 : (length + PieceLength - 1) / PieceLength;
}

qsizetype DocumentView::gridCut(qsizetype para, qsizetype j) const {
  const qsizetype start = paragraphs_.start(para), length = paragraphEnd(para) - start;
  if (j <= 0) return 0;
  if (j >= gridCount(para)) return length;
  const qsizetype nominal = j * PieceLength;
  const qsizetype from = nominal - CutReach - CutContext;
  const qsizetype to = std::min(length, nominal + CutContext);
  return from + pieceCut(text_.mid(start + from, to - from), nominal - from);
}

const std::vector<qsizetype> *DocumentView::wrapsOf(qsizetype para) const {
  const auto found = wraps_.find(para);
  return found == wraps_.end() ? nullptr : &found->second;
}

// The first grid cut behind the last known wrap, where the next piece starts.
qsizetype DocumentView::firstGridBehindWraps(qsizetype para, const std::vector<qsizetype> &wraps) const {
  qsizetype j = wraps.back() / PieceLength + 1;
  while (j < gridCount(para) && gridCut(para, j) <= wraps.back()) ++j;
  return j;
}

qsizetype DocumentView::pieceCount(qsizetype para) const {
  const std::vector<qsizetype> *wraps = wrapsOf(para);
  if (!wraps || wraps->size() == 1) return gridCount(para);
  const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
  const qsizetype known = qsizetype(wraps->size());
  if (wraps->back() == length) return known - 1;
  return known + std::max<qsizetype>(0, gridCount(para) - firstGridBehindWraps(para, *wraps));
}

qsizetype DocumentView::cutAt(qsizetype para, qsizetype k) const {
  const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
  if (k <= 0) return 0;
  if (k >= pieceCount(para)) return length;
  const std::vector<qsizetype> *wraps = wrapsOf(para);
  if (!wraps || wraps->size() == 1) return gridCut(para, k);
  const qsizetype known = qsizetype(wraps->size());
  if (k < known) return (*wraps)[size_t(k)];
  return gridCut(para, firstGridBehindWraps(para, *wraps) + (k - known));
}

// The piece that holds an offset of the paragraph; its end belongs to the next.
qsizetype DocumentView::pieceOf(qsizetype para, qsizetype offset) {
  const qsizetype count = pieceCount(para);
  const std::vector<qsizetype> *wraps = wrapsOf(para);
  const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
  if (wraps && wraps->size() > 1 && (offset < wraps->back() || wraps->back() == length)) {
    const auto behind = std::upper_bound(wraps->begin(), wraps->end(), offset);
    return std::min<qsizetype>(behind - wraps->begin() - 1, count - 1);
  }
  const qsizetype known = wraps && wraps->size() > 1 ? qsizetype(wraps->size()) - 1 : 0;
  const qsizetype firstGrid = known > 0 ? firstGridBehindWraps(para, *wraps) : 1;
  // The grid cuts from firstGrid on start the pieces from known + 1 on.
  qsizetype j = offset / PieceLength;
  if (j + 1 < gridCount(para) && gridCut(para, j + 1) <= offset) ++j;
  else if (j >= 1 && gridCut(para, j) > offset) --j;
  return std::min(count - 1, known + std::max<qsizetype>(0, j - firstGrid + 1));
}

// ---- wrapping across pieces

void DocumentView::forgetWraps() {
  wraps_.clear();
  extendWraps_.stop();
}

// The next wrap: where the line after the last that starts within a piece's
// length would start, laid out from the last known wrap.
void DocumentView::extendWrap(qsizetype para, std::vector<qsizetype> &wraps) {
  const qsizetype start = paragraphs_.start(para), length = paragraphEnd(para) - start;
  const qsizetype from = wraps.back();
  if (length - from <= PieceLength) {
    wraps.push_back(length);
    return;
  }
  QTextLayout probe(text_.mid(start + from, PieceLength + CutContext), font(), viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * QFontMetricsF(font()).horizontalAdvance(u' '));
  probe.setTextOption(option);
  qsizetype next = 0;
  probe.beginLayout();
  for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
    line.setLineWidth(availableWidth());
    if (line.textStart() > PieceLength) break;
    if (line.textStart() > 0) next = line.textStart();
  }
  probe.endLayout();
  // A line longer than a piece (a window wider than thousands of
  // characters) wraps nowhere near: the grid's cut serves.
  wraps.push_back(next > 0 ? from + next : gridCut(para, from / PieceLength + 1));
}

// A slice of the job: wraps for the paragraphs shown or moved through, then
// their layouts again where the new wraps changed them.
void DocumentView::extendWraps() {
  QElapsedTimer slice;
  slice.start();
  bool pending = false;
  for (auto &[para, wraps] : wraps_) {
    const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
    if (wraps.back() == length) continue;
    const qsizetype before = qsizetype(wraps.size());
    const qsizetype gridBefore = firstGridBehindWraps(para, wraps);
    const qsizetype topPos = pieceStart(top_) + layout(top_)->lineAt(top_.line).textStart();
    while (wraps.back() != length && slice.elapsed() < SliceMs) extendWrap(para, wraps);
    pending = pending || wraps.back() != length;
    renumberPieces(para, before, gridBefore);
    if (top_.para == para) top_ = lineOf(topPos);
    updateScrollBar();
    if (shownSpan(para, para).shown) viewport()->update();
    if (slice.elapsed() >= SliceMs) break;
  }
  if (!pending && slice.elapsed() < SliceMs) extendWraps_.stop();
  else extendWraps_.start(0, this);  // on at once after a pause for input
}

// Keys, clicks and turns of the wheel go first: the job waits until they pause.
void DocumentView::deferWraps() {
  if (extendWraps_.isActive()) extendWraps_.start(InputPauseMs, this);
}

// The wraps of `para` have grown from `before` entries: the pieces from the
// last of those on are cut anew, while a piece that starts at a grid cut
// beyond the new wraps keeps its layout under its new number.
void DocumentView::renumberPieces(qsizetype para, qsizetype before, qsizetype gridBefore) {
  const std::vector<qsizetype> &wraps = *wrapsOf(para);
  const qsizetype length = paragraphEnd(para) - paragraphs_.start(para);
  const qsizetype known = qsizetype(wraps.size());
  const qsizetype gridNow = wraps.back() == length ? gridCount(para) : firstGridBehindWraps(para, wraps);
  std::vector<decltype(pieces_)::node_type> kept;
  for (auto it = pieces_.lower_bound({para, before - 1}); it != pieces_.end() && it->first.first == para;) {
    auto node = pieces_.extract(it++);
    const qsizetype j = gridBefore + (node.key().second - before);  // its grid cut
    if (node.key().second >= before && j >= gridNow) {
      node.key().second = known + (j - gridNow);
      kept.push_back(std::move(node));
    } else {
      laidOutUnits_ -= node.mapped().end - node.mapped().start;
    }
  }
  for (auto &node : kept) pieces_.insert(std::move(node));
}

// After an edit at `pos` of paragraphs [first, last], which gained `added`:
// the wraps before the edit stand, those behind it are found again.
void DocumentView::forgetWrapsAfter(qsizetype pos, qsizetype first, qsizetype last, qsizetype added) {
  if (wraps_.empty()) return;
  const qsizetype offset = pos - paragraphs_.start(first);
  if (auto found = wraps_.find(first); found != wraps_.end()) {
    std::vector<qsizetype> &wraps = found->second;
    wraps.erase(std::lower_bound(wraps.begin() + 1, wraps.end(), std::max<qsizetype>(1, offset - CutContext)),
                wraps.end());
    if (wraps.empty()) wraps.push_back(0);
  }
  wraps_.erase(wraps_.upper_bound(first), wraps_.upper_bound(last));
  if (added != 0) {
    std::vector<decltype(wraps_)::node_type> moved;
    for (auto behind = wraps_.upper_bound(last); behind != wraps_.end();) moved.push_back(wraps_.extract(behind++));
    for (auto &node : moved) {
      node.key() += added;
      wraps_.insert(std::move(node));
    }
  }
  extendWraps_.start(InputPauseMs, this);  // an edit is input too
}

DocumentView::Piece &DocumentView::piece(qsizetype para, qsizetype k) {
  const auto key = std::pair(para, k);
  if (auto found = pieces_.find(key); found != pieces_.end()) return found->second;
  const qsizetype start = paragraphs_.start(para);
  if (gridCount(para) > 1 && wraps_.try_emplace(para, std::vector<qsizetype>{0}).second)
    extendWraps_.start(0, this);
  Piece p;
  p.start = cutAt(para, k);
  p.end = cutAt(para, k + 1);
  // A lone CR stays in the paragraph's text; Qt draws it as nothing.
  p.layout = std::make_unique<QTextLayout>(text_.mid(start + p.start, p.end - p.start), font(),
                                           viewport());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(8 * QFontMetricsF(font()).horizontalAdvance(u' '));
  p.layout->setTextOption(option);
  p.layout->setCacheEnabled(true);
  if (!preedit_.isEmpty() && paragraphs_.find(caret_) == para && pieceOf(para, caret_ - start) == k) {
    // The composition is drawn as the input method formats it.
    const int at = int(caret_ - start - p.start);
    p.layout->setPreeditArea(at, preedit_);
    QList<QTextLayout::FormatRange> formats = preeditFormats_;
    for (QTextLayout::FormatRange &f : formats) f.start += at;
    p.layout->setFormats(formats);
  }
  p.layout->beginLayout();
  qreal y = 0;
  for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
    line.setLineWidth(availableWidth());
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  p.layout->endLayout();
  laidOutUnits_ += p.end - p.start;
  return pieces_.emplace(key, std::move(p)).first->second;
}

void DocumentView::dropLayouts() {
  pieces_.clear();
  laidOutUnits_ = 0;
}

void DocumentView::trimLayouts() {
  if (pieces_.size() > MaxLayouts || laidOutUnits_ > MaxLaidOutUnits) dropLayouts();
}

void DocumentView::dropLayouts(qsizetype first, qsizetype last, qsizetype added) {
  const auto from = pieces_.lower_bound({first, 0}), to = pieces_.lower_bound({last + 1, 0});
  for (auto it = from; it != to; ++it) laidOutUnits_ -= it->second.end - it->second.start;
  auto behind = pieces_.erase(from, to);
  if (added == 0) return;
  std::vector<decltype(pieces_)::node_type> moved;
  while (behind != pieces_.end()) moved.push_back(pieces_.extract(behind++));
  for (auto &node : moved) {
    node.key().first += added;
    pieces_.insert(std::move(node));
  }
}

// ---- lines

void DocumentView::keepTopInText() {
  top_.para = std::min(top_.para, paragraphs_.count() - 1);
  top_.piece = std::min(top_.piece, pieceCount(top_.para) - 1);
  top_.line = std::min(top_.line, lineCount(top_) - 1);
}

qreal DocumentView::lineHeight(Line l) { return layout(l)->lineAt(l.line).height(); }

DocumentView::Line DocumentView::lineAt(qsizetype pos, int preeditShift) {
  const qsizetype para = paragraphs_.find(pos), start = paragraphs_.start(para);
  const qsizetype k = pieceOf(para, pos - start);
  QTextLayout *l = piece(para, k).layout.get();
  const QTextLine line = l->lineForTextPosition(int(pos - start - piece(para, k).start) + preeditShift);
  return {para, k, line.isValid() ? line.lineNumber() : l->lineCount() - 1};
}

// A caret that End put at a wrap point stands at the end of the line before.
DocumentView::Line DocumentView::caretLine() {
  Line l = lineAt(caret_, preedit_.isEmpty() ? 0 : preeditCursor_);
  if (caretAtLineEnd_ && preedit_.isEmpty() && wrapsAt(caret_)) previousLine(l);
  return l;
}

bool DocumentView::wrapsAt(qsizetype pos) {
  const Line l = lineOf(pos);
  return (l.line > 0 || l.piece > 0) && pieceStart(l) + layout(l)->lineAt(l.line).textStart() == pos;
}

DocumentView::Line DocumentView::lastLine() {
  Line l{paragraphs_.count() - 1, 0, 0};
  l.piece = pieceCount(l.para) - 1;
  l.line = lineCount(l) - 1;
  return l;
}

bool DocumentView::nextLine(Line &l) {
  if (l.line + 1 < lineCount(l)) {
    ++l.line;
    return true;
  }
  if (l.piece + 1 < pieceCount(l.para)) {
    l = {l.para, l.piece + 1, 0};
    return true;
  }
  if (l.para + 1 >= paragraphs_.count()) return false;
  l = {l.para + 1, 0, 0};
  return true;
}

bool DocumentView::previousLine(Line &l) {
  if (l.line > 0) {
    --l.line;
    return true;
  }
  if (l.piece > 0) {
    l = {l.para, l.piece - 1, 0};
  } else if (l.para > 0) {
    l = {l.para - 1, pieceCount(l.para - 1) - 1, 0};
  } else {
    return false;
  }
  l.line = lineCount(l) - 1;
  return true;
}

bool DocumentView::isLastOfParagraph(Line l) {
  return l.piece + 1 == pieceCount(l.para) && l.line + 1 == lineCount(l);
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

qsizetype DocumentView::positionAt(QPointF point, bool *atLineEnd) {
  Line l = top_;
  qreal y = TopInset;
  while (y + lineHeight(l) <= point.y()) {
    Line next = l;
    if (!nextLine(next)) break;
    y += lineHeight(l);
    l = next;
  }
  const QTextLine line = layout(l)->lineAt(l.line);
  const qsizetype pos = inText(pieceStart(l) + line.xToCursor(point.x() - Margin));
  if (atLineEnd) *atLineEnd = lineOf(pos) != l;
  return pos;
}

// Where the caret stands in its piece's layout, inside a composition too.
int DocumentView::caretColumn(qsizetype pieceStart) const {
  return int(caret_ - pieceStart) + (preedit_.isEmpty() ? 0 : preeditCursor_);
}

QRectF DocumentView::caretRect() {
  const Line l = caretLine();
  const qreal y = lineY(l);
  if (!std::isfinite(y)) return {};
  const QTextLine line = layout(l)->lineAt(l.line);
  const qreal x = line.cursorToX(caretColumn(pieceStart(l)));
  return {Margin + x, y, 1, line.height()};
}

QRectF DocumentView::characterRect(qsizetype from, qsizetype to) {
  const Line l = lineOf(from);
  const qreal y = lineY(l);
  if (!std::isfinite(y)) return {};
  const QTextLine line = layout(l)->lineAt(l.line);
  const int column = int(from - pieceStart(l));
  const int next = std::min(int(to - pieceStart(l)), line.textStart() + line.textLength());
  const qreal x = line.cursorToX(column), behind = next > column ? line.cursorToX(next) : x;
  return {Margin + x, y, std::max<qreal>(behind - x, 1), line.height()};
}

// The selected part of a piece [start, end), in its layout's positions.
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
  trimLayouts();
  QPainter p(viewport());
  p.fillRect(e->rect(), palette().brush(QPalette::Base));
  p.setClipRect(QRectF(0, TopInset, viewport()->width(), viewport()->height()));  // not the lines above
  p.setPen(palette().color(QPalette::Text));
  const QRectF clip = e->rect();
  qreal y = TopInset - layout(top_)->lineAt(top_.line).y();
  for (Line l{top_.para, top_.piece, 0}; y < viewport()->height();) {
    QTextLayout *shown = layout(l);
    const qsizetype start = pieceStart(l);
    if (y + shown->boundingRect().height() > clip.top() && y < clip.bottom()) {
      shown->draw(&p, QPointF(Margin, y), selectionIn(start, start + piece(l).end - piece(l).start),
                  clip);
    }
    y += shown->boundingRect().height();
    l.line = lineCount(l) - 1;
    if (!nextLine(l)) break;
  }
  if (hasFocus() && caretShown_) paintCaret(p);
}

// Drawn on the line caretLine tells, which at a wrap point may be the line
// that the layout would not choose.
void DocumentView::paintCaret(QPainter &p) {
  QRectF caret = caretRect();
  if (caret.isNull()) return;
  caret.setWidth(style()->pixelMetric(QStyle::PM_TextCursorWidth));
  p.fillRect(caret, palette().brush(QPalette::Text));
}

// ---- repainting only what changed

// Where the lines of paragraphs [first, last] stand in the view.
DocumentView::Span DocumentView::shownSpan(qsizetype first, qsizetype last) {
  Span span;
  qreal y = TopInset;
  for (Line l = top_; l.para <= last && y < viewport()->height();) {
    const qreal h = lineHeight(l);
    if (l.para >= first) {
      if (!span.shown) span.top = y;
      span.shown = true;
      span.bottom = y + h;
    }
    y += h;
    if (!nextLine(l)) break;
  }
  return span;
}

// After an edit: the edited lines, and the lines below them when they moved.
// An edit that began above the view, or moved its top, moved everything.
void DocumentView::repaintEdit(Span before, Span after, bool countChanged, bool aboveTop) {
  if (aboveTop) return viewport()->update();
  if (!before.shown && !after.shown) return;  // below the view
  const qreal top = std::min(before.shown ? before.top : after.top, after.shown ? after.top : before.top);
  const bool sameHeight = before.shown && after.shown && before.bottom == after.bottom;
  const qreal bottom = countChanged || !sameHeight ? viewport()->height() : after.bottom;
  viewport()->update(QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect());
}

// The lines that hold [from, to), when it is not empty.
void DocumentView::repaintLines(qsizetype from, qsizetype to) {
  if (from == to) return;
  const Line first = lineOf(from), last = lineOf(to);
  const qreal top = std::max<qreal>(lineY(first), 0);
  const qreal below = lineY(last);
  const qreal bottom = std::isfinite(below) ? below + lineHeight(last) : viewport()->height();
  if (top < bottom && top < viewport()->height())
    viewport()->update(QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect());
}

// ---- scrolling

qsizetype DocumentView::scrollScale() const {
  return 1 + text_.size() / std::numeric_limits<int>::max();
}

int DocumentView::scrollValue(Line l) {
  return int((pieceStart(l) + layout(l)->lineAt(l.line).textStart()) / scrollScale());
}

void DocumentView::setTop(Line top) {
  top_ = top;
  const QSignalBlocker quiet(verticalScrollBar());
  verticalScrollBar()->setValue(scrollValue(top));
  viewport()->update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

// A drag of the scroll bar: its value is a text position.
void DocumentView::scrollContentsBy(int, int) {
  const int value = verticalScrollBar()->value();
  if (value == scrollValue(top_)) return;
  top_ = std::min(lineOf(qsizetype(value) * scrollScale()), lastTop());
  viewport()->update();
}

// Arrows and page clicks of the scroll bar move by lines, as the keys do.
void DocumentView::scrollBarAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: scrollByLines(1); break;
    case QAbstractSlider::SliderSingleStepSub: scrollByLines(-1); break;
    case QAbstractSlider::SliderPageStepAdd: scrollByLines(linesPerPage()); break;
    case QAbstractSlider::SliderPageStepSub: scrollByLines(-linesPerPage()); break;
    default: return;
  }
  verticalScrollBar()->setSliderPosition(scrollValue(top_));
}

void DocumentView::scrollByLines(int lines) {
  Line l = top_;
  const Line last = lastTop();
  for (; lines > 0 && l < last && nextLine(l); --lines) {}
  for (; lines < 0 && previousLine(l); ++lines) {}
  setTop(l);
}

// The top line that shows `l` as the view's last line.
DocumentView::Line DocumentView::topShowingAtBottom(Line l) {
  qreal h = lineHeight(l);
  for (Line up = l; previousLine(up);) {
    h += lineHeight(up);
    if (h > viewport()->height() - TopInset) break;
    l = up;
  }
  return l;
}

DocumentView::Line DocumentView::lastTop() { return topShowingAtBottom(lastLine()); }

void DocumentView::updateScrollBar() {
  QScrollBar *bar = verticalScrollBar();
  const QSignalBlocker quiet(bar);
  const int lines = linesPerPage() + 1;
  Line bottom = top_;
  for (int i = 1; i < lines && nextLine(bottom); ++i) {}
  const int page = std::max(1, scrollValue(bottom) - scrollValue(top_));
  bar->setRange(0, scrollValue(lastTop()));
  bar->setPageStep(page);
  bar->setSingleStep(std::max(1, page / lines));  // the wheel over the bar: about a line
  bar->setValue(scrollValue(top_));
}

void DocumentView::showAtBottom(Line l) { setTop(topShowingAtBottom(l)); }

void DocumentView::ensureCaretVisible() {
  if (viewport()->height() <= 0) return;
  const Line l = caretLine();
  if (l < top_) return setTop(l);
  const qreal y = lineY(l);
  if (!std::isfinite(y) || y + lineHeight(l) > viewport()->height()) showAtBottom(l);
}

void DocumentView::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  dropLayouts();
  if (e->size().width() != e->oldSize().width()) forgetWraps();
  top_.line = 0;
  updateScrollBar();
}

void DocumentView::changeEvent(QEvent *e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    dropLayouts();
    forgetWraps();
    top_.line = 0;
    updateScrollBar();
    viewport()->update();
  }
}

// Wheels turn in notches of 120 eighths of a degree, high-resolution wheels
// and touchpads in small parts of one, and some devices give pixels: all add
// up until they make a line.
void DocumentView::wheelEvent(QWheelEvent *e) {
  deferWraps();
  e->accept();
  const qreal lineSpacing = QFontMetricsF(font()).height();
  const qreal pixels = e->pixelDelta().isNull()
                           ? e->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * lineSpacing
                           : qreal(e->pixelDelta().y());
  if ((pixels > 0) != (wheelPixels_ > 0)) wheelPixels_ = 0;  // turned the other way
  wheelPixels_ += pixels;
  const int lines = int(wheelPixels_ / lineSpacing);
  wheelPixels_ -= lines * lineSpacing;
  if (lines != 0) scrollByLines(-lines);
}

}  // namespace koromi::document
