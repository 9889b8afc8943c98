#include "core/document/textbuffer.h"

#include "core/document/changedruns.h"

#include <algorithm>
#include <limits>

namespace koromi::document {
namespace {

using cp932::AltForm;

constexpr qsizetype kHistoryBudget = qsizetype(256) << 20;
constexpr qsizetype kTransformPiece = qsizetype(1) << 18;

// Walks a text line by line (each line ends behind its LF), or holds it as
// one line when it is not to be split.
class LineWalk {
 public:
  LineWalk(QStringView text, bool split) : text_(text), split_(split), end_(endFrom(0)) {}
  qsizetype start() const { return start_; }
  QStringView line() const { return text_.sliced(start_, end_ - start_); }
  // Moves on to the line holding `pos`; how many lines that passed.
  qsizetype advanceTo(qsizetype pos) {
    qsizetype passed = 0;
    for (; pos >= end_ && end_ < text_.size(); ++passed) next();
    return passed;
  }
  void advanceBy(qsizetype lines) {
    for (; lines > 0; --lines) next();
  }

 private:
  qsizetype endFrom(qsizetype from) const {
    const qsizetype lf = split_ ? text_.indexOf(u'\n', from) : -1;
    return lf < 0 ? text_.size() : lf + 1;
  }
  void next() {
    start_ = end_;
    end_ = endFrom(start_);
  }

  QStringView text_;
  bool split_;
  qsizetype start_ = 0, end_;
};

qsizetype sharedStart(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  return std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
}

qsizetype sharedEnd(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  return std::mismatch(a.rbegin(), a.rbegin() + n, b.rbegin()).first - a.rbegin();
}

// The remembered forms of a replaced run `before` whose characters the
// replacement `after` leaves as they were. A conversion keeps every line
// break, so when both runs have as many lines, line k of one is set against
// line k of the other; a form stays when its character lies in the part the
// two lines share at their start or at their end, or at the same place in two
// lines of one length that hold the same character there. A form only ever
// stands on its own character, so it can change how that character is saved,
// never the text.
std::vector<AltForm> formsLeftAsTheyWere(QStringView before, QStringView after,
                                         std::span<const AltForm> forms) {
  std::vector<AltForm> kept;
  if (forms.empty()) return kept;
  const bool pairLines = before.count(u'\n') == after.count(u'\n');
  LineWalk b(before, pairLines), a(after, pairLines);
  qsizetype start = 0, end = 0, pairStart = -1;  // shared by the current pair of lines
  for (const AltForm &form : forms) {
    a.advanceBy(b.advanceTo(form.pos));
    const QStringView was = b.line(), is = a.line();
    if (b.start() != pairStart) {
      pairStart = b.start();
      start = sharedStart(was, is);
      end = sharedEnd(was, is);
    }
    const qsizetype at = form.pos - b.start(), fromEnd = was.size() - at;
    if (at < start)
      kept.push_back({a.start() + at, form.bytes});
    else if (fromEnd <= end)
      kept.push_back({a.start() + is.size() - fromEnd, form.bytes});
    else if (was.size() == is.size() && was[at] == is[at])
      kept.push_back({a.start() + at, form.bytes});
  }
  return kept;
}

// What the step's runs span in the text as it stands, and what they will
// span once swapped.
TextChange spanOf(const EditStep &step) {
  const TextRun &first = step.runs.front(), &last = step.runs.back();
  qsizetype growth = 0;
  for (const TextRun &run : step.runs) growth += run.added - run.removed;
  const qsizetype removed = last.pos + last.removed - first.pos;
  return {first.pos, removed, removed + growth};
}

// The step of a transform() and the forms of its text, made piece by piece
// from the front: the runs of each piece and what they removed go into the
// step, the forms before them move, and a form in a run stays where the run
// keeps its length and the character is the same.
class PieceSteps {
 public:
  PieceSteps(const std::vector<AltForm> &forms, EditStep &step)
      : forms_(forms), form_(forms.cbegin()), step_(step) {
    kept_.reserve(forms.size());
  }
  // Where text position `at` stood before the pieces so far were mapped.
  qsizetype before(qsizetype at) const { return at - delta_; }
  // The runs of a piece that stands at `at`; how far the piece grew.
  qsizetype add(QStringView piece, QStringView mapped, std::span<const TextRun> runs,
                qsizetype at) {
    const qsizetype origin = before(at);
    qsizetype shift = 0;  // how far the piece has grown so far
    for (const TextRun &r : runs) {
      const qsizetype was = origin + r.pos, is = at + r.pos + shift;
      keepUpTo(was, shift);
      for (; form_ != forms_.cend() && form_->pos < was + r.removed; ++form_) {
        const qsizetype k = form_->pos - was;
        step_.otherForms.push_back({step_.other.size() + k, form_->bytes});
        if (r.removed == r.added && piece[r.pos + k] == mapped[r.pos + shift + k])
          kept_.push_back({is + k, form_->bytes});
      }
      step_.other.append(piece.sliced(r.pos, r.removed));
      step_.runs.push_back({is, r.added, r.removed});
      shift += r.added - r.removed;
    }
    delta_ += shift;
    return shift;
  }
  std::vector<AltForm> finishForms() {
    keepUpTo(std::numeric_limits<qsizetype>::max(), 0);
    return std::move(kept_);
  }

 private:
  void keepUpTo(qsizetype pos, qsizetype shift) {
    for (; form_ != forms_.cend() && form_->pos < pos; ++form_)
      kept_.push_back({form_->pos + delta_ + shift, form_->bytes});
  }

  const std::vector<AltForm> &forms_;
  std::vector<AltForm>::const_iterator form_;
  EditStep &step_;
  std::vector<AltForm> kept_;
  qsizetype delta_ = 0;  // how far the text has moved so far
};

// Room for the runs of a transform() and the text they removed, before a
// piece adds `runs` of them: as much as the `done` units of the `total` so
// far promise, and a quarter more than is needed at least. Each time a
// vector grows it holds its old and its new copy at once, on top of the whole
// text, so it should grow seldom and while it is small; the room left unused
// by a long text is never touched and costs no memory.
size_t promisedRoom(size_t needed, qsizetype done, qsizetype total) {
  const double promised = double(needed) * double(total) / double(std::max<qsizetype>(done, 1));
  return std::max(size_t(promised), needed + needed / 4);
}

void makeRoomForPiece(EditStep &step, std::span<const TextRun> runs, qsizetype done,
                     qsizetype total) {
  if (const size_t needed = step.runs.size() + runs.size(); needed > step.runs.capacity())
    step.runs.reserve(promisedRoom(needed, done, total));
  qsizetype removed = 0;
  for (const TextRun &run : runs) removed += run.removed;
  if (const qsizetype needed = step.other.size() + removed; needed > step.other.capacity())
    step.other.reserve(qsizetype(promisedRoom(size_t(needed), done, total)));
}

// Trimming copies the runs, so it is kept for a promise far off the mark.
void trimRuns(std::vector<TextRun> &runs) {
  if (runs.capacity() - runs.size() > runs.size() / 2) runs.shrink_to_fit();
}

}  // namespace

void TextBuffer::load(const QString &text, std::vector<AltForm> altForms,
                      std::optional<ParagraphIndex> paragraphs) {
  text_.assign(text);
  if (paragraphs)
    paragraphs_ = std::move(*paragraphs);
  else
    paragraphs_.rebuild(text);
  history_.clear();
  altForms_ = std::move(altForms);
}

// The forms in [from, to), counted from `from`.
std::vector<AltForm> TextBuffer::formsIn(qsizetype from, qsizetype to) const {
  auto byPos = [](const AltForm &f, qsizetype p) { return f.pos < p; };
  auto first = std::lower_bound(altForms_.begin(), altForms_.end(), from, byPos);
  auto last = std::lower_bound(first, altForms_.end(), to, byPos);
  std::vector<AltForm> forms(first, last);
  for (AltForm &f : forms) f.pos -= from;
  return forms;
}

// The one place where the text changes (but for transform()): every run of
// the step trades its text for the step's other side, front to back, so the
// gap moves only from one run to the next; the forms are sorted out in one
// pass beside it.
TextChange TextBuffer::swapSides(EditStep &step) {
  TextChange change = spanOf(step);
  const qsizetype paragraphs = paragraphs_.count();
  if (step.runs.size() > 1) text_.own();
  qsizetype standing = 0;  // units of the runs in the text now
  for (const TextRun &run : step.runs) standing += run.removed;
  QString other;
  other.reserve(standing);
  // The forms in front of the first run stay where they are.
  const auto firstMoved = std::lower_bound(
      altForms_.cbegin(), altForms_.cend(), step.runs.front().pos,
      [](const AltForm &f, qsizetype p) { return f.pos < p; });
  std::vector<AltForm> forms, otherForms;
  forms.reserve(size_t(altForms_.cend() - firstMoved) + step.otherForms.size());
  auto form = firstMoved;
  auto stepForm = step.otherForms.cbegin();
  qsizetype delta = 0, read = 0;  // how far the text has moved; how much of step.other is in
  for (TextRun &run : step.runs) {
    const qsizetype at = run.pos + delta;
    for (; form != altForms_.cend() && form->pos < run.pos; ++form)
      forms.push_back({form->pos + delta, form->bytes});
    for (; form != altForms_.cend() && form->pos < run.pos + run.removed; ++form)
      otherForms.push_back({form->pos - run.pos + other.size(), form->bytes});
    for (; stepForm != step.otherForms.cend() && stepForm->pos < read + run.added; ++stepForm)
      forms.push_back({at + stepForm->pos - read, stepForm->bytes});
    text_.appendTo(other, at, run.removed);
    const QStringView put = QStringView(step.other).sliced(read, run.added);
    text_.replace(at, run.removed, put);
    paragraphs_.update(at, run.removed, put);
    read += run.added;
    delta += run.added - run.removed;
    run = {at, run.added, run.removed};
  }
  for (; form != altForms_.cend(); ++form) forms.push_back({form->pos + delta, form->bytes});
  altForms_.erase(firstMoved, altForms_.cend());
  altForms_.insert(altForms_.cend(), forms.begin(), forms.end());
  step.other = std::move(other);
  step.otherForms = std::move(otherForms);
  change.paragraphsGained = paragraphs_.count() - paragraphs;
  return change;
}

qsizetype TextBuffer::historyBudget() const {
  return std::max(kHistoryBudget, 2 * size() * qsizetype(sizeof(QChar)));
}

void TextBuffer::record(EditStep step, QStringView typed) {
  history_.setBudget(historyBudget());
  history_.record(std::move(step), typed);
}

TextChange TextBuffer::replace(qsizetype from, qsizetype to, const QString &text, Selection before,
                               bool typing) {
  EditStep step{.runs = {{from, to - from, text.size()}}, .other = text, .otherForms = {},
                .anchorBefore = before.anchor, .caretBefore = before.caret, .typing = typing};
  const TextChange change = swapSides(step);
  record(std::move(step), text);
  return change;
}

std::optional<TextChange> TextBuffer::assign(const QString &text, Selection before) {
  const QString &old = text_.whole();
  const Middle m = differingMiddle(old, text);
  if (m.prefix == m.oldEnd && m.prefix == m.newEnd) return std::nullopt;
  const QStringView removed = QStringView(old).sliced(m.prefix, m.oldEnd - m.prefix);
  EditStep step{.runs = {{m.prefix, removed.size(), m.newEnd - m.prefix}},
                .other = text.mid(m.prefix, m.newEnd - m.prefix),
                .otherForms = {},
                .anchorBefore = before.anchor, .caretBefore = before.caret};
  step.otherForms = formsLeftAsTheyWere(removed, step.other, formsIn(m.prefix, m.oldEnd));
  const TextChange change = swapSides(step);
  record(std::move(step));
  return change;
}

std::optional<TextChange> TextBuffer::replaceRuns(std::vector<TextRun> runs, QString inserted,
                                                  Selection before) {
  if (runs.empty()) return std::nullopt;
  // As the step's runs and other side, they are what the swap makes of the text.
  EditStep step{.runs = std::move(runs), .other = std::move(inserted), .otherForms = {},
                .anchorBefore = before.anchor, .caretBefore = before.caret};
  const TextChange change = swapSides(step);
  record(std::move(step));
  return change;
}

// A piece for transform(): about kTransformPiece units of whole lines.
qsizetype TextBuffer::pieceEnd(qsizetype from) const {
  const qsizetype para = paragraphs_.find(std::min(from + kTransformPiece, size()) - 1);
  return para + 1 < paragraphs_.count() ? paragraphs_.start(para + 1) : size();
}

// Piece by piece, front to back: each piece is mapped, what changed in it
// goes into the step and into the text (where the gap stands already), and
// the forms move beside it.
std::optional<TextChange> TextBuffer::transform(const std::function<QString(QStringView)> &map,
                                                Selection before) {
  const qsizetype paragraphs = paragraphs_.count();
  EditStep step{.runs = {}, .other = {}, .otherForms = {},
                .anchorBefore = before.anchor, .caretBefore = before.caret};
  PieceSteps pieces(altForms_, step);
  TextChange change{-1, 0, 0, 0};
  const qsizetype total = text_.size();
  for (qsizetype at = 0; at < text_.size();) {
    const qsizetype end = pieceEnd(at), origin = pieces.before(at);
    const QString piece = text_.mid(at, end - at);
    const QString mapped = map(piece);
    const std::vector<TextRun> runs = changedRuns(piece, mapped);
    makeRoomForPiece(step, runs, origin + piece.size(), total);
    const qsizetype growth = pieces.add(piece, mapped, runs, at);
    if (!runs.empty()) {
      const qsizetype from = runs.front().pos, to = runs.back().pos + runs.back().removed;
      const QStringView put = QStringView(mapped).sliced(from, to + growth - from);
      text_.own();
      text_.replace(at + from, to - from, put);
      paragraphs_.update(at + from, to - from, put);
      if (change.pos < 0) change.pos = origin + from;
      change.removed = origin + to - change.pos;
      change.added = at + to + growth - change.pos;
    }
    at = end + growth;
  }
  if (step.runs.empty()) return std::nullopt;
  altForms_ = pieces.finishForms();
  step.other.squeeze();
  trimRuns(step.runs);
  change.paragraphsGained = paragraphs_.count() - paragraphs;
  record(std::move(step));
  return change;
}

TextBuffer::Step TextBuffer::undo() {
  EditStep &step = history_.takeUndo();
  const Step done{swapSides(step), {step.anchorBefore, step.caretBefore}};
  history_.settle();
  return done;
}

TextBuffer::Step TextBuffer::redo() {
  EditStep &step = history_.takeRedo();
  const TextChange change = swapSides(step);
  const qsizetype behind = step.runs.back().pos + step.runs.back().removed;
  history_.settle();
  return {change, {behind, behind}};
}

TextChange TextBuffer::nextUndo() const {
  return spanOf(history_.nextUndo());
}

TextChange TextBuffer::nextRedo() const { return spanOf(history_.nextRedo()); }

}  // namespace koromi::document
