#include "core/search/replace.h"

#include "core/search/fold.h"
#include "core/search/searcher.h"

#include <algorithm>

namespace koromi::search {
namespace {

using document::TextRun;

Selection clampSelection(QStringView text, qsizetype start, qsizetype length) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  return {start, std::clamp<qsizetype>(length, 0, text.size() - start)};
}

bool isOccurrence(QStringView text, Selection selection, QStringView search, CompareMode mode) {
  return IsOccurrence(text, selection.start, selection.length, search, mode);
}

// The occurrences that the repeated Replace button meets from `from` on, each
// looked for behind the replacement of the one before; `first`, when found,
// is the one at from already (the selection that the first step replaces).
class Occurrences {
 public:
  Occurrences(QStringView text, const Searcher &searcher, QStringView replacement,
              CompareMode mode, qsizetype from, Searcher::Hit first)
      : text_(text), searcher_(searcher), replacement_(replacement), mode_(mode),
        from_(from), first_(first) {}

  Searcher::Hit next() {
    const Searcher::Hit hit = first_.found() ? first_ : searcher_.find(text_, searchStart(), credit_);
    first_ = {};
    if (!hit.found()) return hit;
    unitBefore_ = unitBeforeReplacementEnd(hit);
    replacedEnd_ = from_ = hit.start + hit.length;
    return hit;
  }

 private:
  // The unit in front of the replacement of hit, once the text is edited.
  char16_t unitBeforeReplacementEnd(Searcher::Hit hit) const {
    if (!replacement_.isEmpty()) return replacement_.back().unicode();
    if (hit.start == replacedEnd_) return unitBefore_;
    return hit.start > 0 ? text_[hit.start - 1].unicode() : 0;
  }

  // A replacement ending in a half-width kana takes the mark behind it, so no
  // occurrence begins at that mark.
  qsizetype searchStart() const {
    const bool takesMark = mode_ == TextCompare && replacedEnd_ >= 0 && from_ < text_.size() &&
                           isSoundMark(text_[from_].unicode()) &&
                           foldPair(unitBefore_, text_[from_].unicode()) != 0;
    return takesMark ? from_ + 1 : from_;
  }

  QStringView text_;
  const Searcher &searcher_;
  QStringView replacement_;
  CompareMode mode_;
  qsizetype from_;
  Searcher::Hit first_;
  qsizetype replacedEnd_ = -1;  // end of the last occurrence in text_, -1 before the first
  char16_t unitBefore_ = 0;     // the unit in front of from_ in the edited text, 0 for none
  qsizetype credit_ = Searcher::kCheckingSlack;  // shared by the whole run
};

// The runs found so far and their new texts.
class RunsBuilder {
 public:
  explicit RunsBuilder(ReplaceAllResult &result) : result_(result) {}
  void add(qsizetype start, qsizetype removed, QStringView added) {
    result_.runs.push_back({start, removed, added.size()});
    result_.inserted.append(added);
  }

 private:
  ReplaceAllResult &result_;
};

// One pass: every occurrence becomes a run of its own, so the text is
// searched once and no copy of it is made.
ReplaceAllResult replaceOccurrences(QStringView text, QStringView search, QStringView replacement,
                                    CompareMode mode, qsizetype from, Searcher::Hit first) {
  const Searcher searcher(search, mode);
  ReplaceAllResult result;
  RunsBuilder runs(result);
  Occurrences occurrences(text, searcher, replacement, mode, from, first);
  for (Searcher::Hit hit = occurrences.next(); hit.found(); hit = occurrences.next()) {
    runs.add(hit.start, hit.length, replacement);
    ++result.replacements;
  }
  return result;
}

// The runs of `rest`, found on the text as the run `first` left it
// (`afterFirst`), together with `first` as runs on the text itself. Runs of
// rest that reach into the first replacement join it in one run.
ReplaceAllResult withFirstRun(const TextRun &first, const ReplaceAllResult &rest,
                              QStringView afterFirst) {
  ReplaceAllResult result;
  RunsBuilder runs(result);
  const qsizetype s = first.pos, firstEnd = s + first.added, shift = first.removed - first.added;
  qsizetype read = 0;  // of rest.inserted
  const auto restText = [&](const TextRun &r) {
    read += r.added;
    return QStringView(rest.inserted).sliced(read - r.added, r.added);
  };
  auto r = rest.runs.cbegin();
  for (; r != rest.runs.cend() && r->pos + r->removed <= s; ++r)
    runs.add(r->pos, r->removed, restText(*r));
  const qsizetype joinedStart = r != rest.runs.cend() && r->pos < firstEnd ? std::min(s, r->pos) : s;
  QString joined;
  qsizetype cursor = joinedStart;
  for (; r != rest.runs.cend() && r->pos < firstEnd; ++r) {
    joined += afterFirst.sliced(cursor, r->pos - cursor);
    joined += restText(*r);
    cursor = r->pos + r->removed;
  }
  if (cursor < firstEnd) {
    joined += afterFirst.sliced(cursor, firstEnd - cursor);
    cursor = firstEnd;
  }
  runs.add(joinedStart, cursor + shift - joinedStart, joined);
  for (; r != rest.runs.cend(); ++r) runs.add(r->pos + shift, r->removed, restText(*r));
  result.replacements = 1 + rest.replacements;
  return result;
}

// Where the caret stands once all is done: behind the last replacement.
Selection behindLastRun(const ReplaceAllResult &result) {
  qsizetype shift = 0;
  for (const TextRun &run : result.runs) shift += run.added - run.removed;
  const TextRun &last = result.runs.back();
  return {last.pos + last.removed + shift, 0};
}

}  // namespace

ReplaceStep ReplaceNext(QStringView text, qsizetype selStart, qsizetype selLength,
                        QStringView search, QStringView replacement, bool fromTop,
                        CompareMode mode) {
  ReplaceStep step;
  step.selection = clampSelection(text, selStart, selLength);
  step.text = text.toString();
  step.replaced = isOccurrence(text, step.selection, search, mode);
  if (step.replaced) {
    step.text.replace(step.selection.start, step.selection.length, replacement.toString());
    step.selection = {step.selection.start + replacement.size(), 0};
  }
  const qsizetype start = fromTop ? 1 : step.selection.start + 1;
  const Match found = FindInText(step.text, search, start, mode);
  step.found = found.found();
  if (step.found) step.selection = {found.position - 1, found.length};
  return step;
}

QString ReplaceAllResult::appliedTo(QStringView text) const {
  QString out;
  qsizetype read = 0, taken = 0;
  for (const TextRun &run : runs) {
    out += text.sliced(read, run.pos - read);
    out += QStringView(inserted).sliced(taken, run.added);
    read = run.pos + run.removed;
    taken += run.added;
  }
  out += text.sliced(read);
  return out;
}

ReplaceAllResult ReplaceAll(QStringView text, qsizetype selStart, qsizetype selLength,
                            QStringView search, QStringView replacement, bool fromTop,
                            CompareMode mode) {
  const Selection selection = clampSelection(text, selStart, selLength);
  const bool selectionReplaced = isOccurrence(text, selection, search, mode);
  ReplaceAllResult result;
  if (fromTop && selectionReplaced) {
    // The search from the top meets the replaced selection too, so it runs on
    // the text as the first replacement left it.
    const TextRun first{selection.start, selection.length, replacement.size()};
    QString afterFirst = text.toString();
    afterFirst.replace(first.pos, first.removed, replacement.toString());
    const ReplaceAllResult rest = replaceOccurrences(afterFirst, search, replacement, mode, 0, {});
    result = withFirstRun(first, rest, afterFirst);
    // The last replacement made: the last of rest, in the text they left.
    result.selection =
        rest.changed() ? behindLastRun(rest) : Selection{first.pos + first.added, 0};
    return result;
  }
  const qsizetype from = fromTop ? 0 : selection.start;
  const Searcher::Hit first =
      selectionReplaced ? Searcher::Hit{selection.start, selection.length} : Searcher::Hit{};
  result = replaceOccurrences(text, search, replacement, mode, from, first);
  result.selection = result.changed() ? behindLastRun(result) : selection;
  return result;
}

}  // namespace koromi::search
