#include "core/document/textbuffer.h"

#include <algorithm>

namespace koromi::document {
namespace {

using cp932::AltForm;

bool splitsCrLf(QStringView s, qsizetype at) {
  return at > 0 && at < s.size() && s[at - 1] == u'\r' && s[at] == u'\n';
}

// The smallest differing middle of two texts, never cutting a CR LF in two.
struct Middle {
  qsizetype prefix, oldEnd, newEnd;
};

Middle differingMiddle(QStringView before, QStringView after) {
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first -
                     before.begin();
  while (splitsCrLf(before, prefix) || splitsCrLf(after, prefix)) --prefix;
  const qsizetype room = shorter - prefix;
  qsizetype suffix = std::mismatch(before.rbegin(), before.rbegin() + room, after.rbegin()).first -
                     before.rbegin();
  while (suffix > 0 && (splitsCrLf(before, before.size() - suffix) ||
                        splitsCrLf(after, after.size() - suffix)))
    --suffix;
  return {prefix, before.size() - suffix, after.size() - suffix};
}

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

}  // namespace

void TextBuffer::load(const QString &text, std::vector<AltForm> altForms) {
  text_.assign(text);
  paragraphs_.rebuild(text);
  history_.clear();
  undoMarks_.clear();
  redoMarks_.clear();
  baseMark_ = ++lastMark_;
  altForms_ = std::move(altForms);
}

void TextBuffer::clearHistory() {
  baseMark_ = undoPosition();  // the text stays what it is
  history_.clear();
  undoMarks_.clear();
  redoMarks_.clear();
}

void TextBuffer::markEdit(qsizetype from, qsizetype to, qsizetype added, bool typing) {
  redoMarks_.clear();
  // Typing that went on in the step before changed that step's text.
  const TextChange top = nextUndo();
  const bool grewStepBefore =
      typing && !undoMarks_.empty() && !(top.pos == from && top.removed == added && top.added == to - from);
  if (grewStepBefore) undoMarks_.back() = ++lastMark_;
  else undoMarks_.push_back(++lastMark_);
}

// The one place where the text changes: the paragraph starts and the
// remembered forms move with it.
TextChange TextBuffer::apply(qsizetype pos, qsizetype removed, QStringView inserted,
                             std::span<const AltForm> insertedForms) {
  const qsizetype paragraphs = paragraphs_.count();
  text_.replace(pos, removed, inserted);
  paragraphs_.update(pos, removed, inserted);

  auto byPos = [](const AltForm &f, qsizetype p) { return f.pos < p; };
  auto first = std::lower_bound(altForms_.begin(), altForms_.end(), pos, byPos);
  auto last = std::lower_bound(first, altForms_.end(), pos + removed, byPos);
  first = altForms_.erase(first, last);
  for (auto it = first; it != altForms_.end(); ++it) it->pos += inserted.size() - removed;
  first = altForms_.insert(first, insertedForms.begin(), insertedForms.end());
  for (auto it = first; it != first + qsizetype(insertedForms.size()); ++it) it->pos += pos;

  return {pos, removed, inserted.size(), paragraphs_.count() - paragraphs};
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

TextChange TextBuffer::replace(qsizetype from, qsizetype to, const QString &text, Selection before,
                               bool typing) {
  history_.record({.pos = from, .removed = text_.mid(from, to - from), .inserted = text,
                   .anchorBefore = before.anchor, .caretBefore = before.caret, .typing = typing,
                   .removedForms = formsIn(from, to), .insertedForms = {}});
  markEdit(from, to, text.size(), typing);
  return apply(from, to - from, text, {});
}

std::optional<TextChange> TextBuffer::assign(const QString &text, Selection before) {
  const QString &old = text_.whole();
  const Middle m = differingMiddle(old, text);
  if (m.prefix == m.oldEnd && m.prefix == m.newEnd) return std::nullopt;
  TextEdit edit{.pos = m.prefix, .removed = old.mid(m.prefix, m.oldEnd - m.prefix),
                .inserted = text.mid(m.prefix, m.newEnd - m.prefix),
                .anchorBefore = before.anchor, .caretBefore = before.caret, .typing = false,
                .removedForms = formsIn(m.prefix, m.oldEnd), .insertedForms = {}};
  edit.insertedForms = formsLeftAsTheyWere(edit.removed, edit.inserted, edit.removedForms);
  const TextChange change = apply(edit.pos, edit.removed.size(), edit.inserted, edit.insertedForms);
  history_.record(std::move(edit));
  markEdit(0, 0, 0, false);
  return change;
}

TextBuffer::Step TextBuffer::undo() {
  const TextEdit &e = history_.takeUndo();
  if (!undoMarks_.empty()) {
    redoMarks_.push_back(undoMarks_.back());
    undoMarks_.pop_back();
  }
  return {apply(e.pos, e.inserted.size(), e.removed, e.removedForms),
          {e.anchorBefore, e.caretBefore}};
}

TextBuffer::Step TextBuffer::redo() {
  const TextEdit &e = history_.takeRedo();
  if (!redoMarks_.empty()) {
    undoMarks_.push_back(redoMarks_.back());
    redoMarks_.pop_back();
  }
  const qsizetype behind = e.pos + e.inserted.size();
  return {apply(e.pos, e.removed.size(), e.inserted, e.insertedForms), {behind, behind}};
}

TextChange TextBuffer::nextUndo() const {
  const TextEdit &e = history_.nextUndo();
  return {e.pos, e.inserted.size(), e.removed.size()};
}

TextChange TextBuffer::nextRedo() const {
  const TextEdit &e = history_.nextRedo();
  return {e.pos, e.removed.size(), e.inserted.size()};
}

}  // namespace koromi::document
