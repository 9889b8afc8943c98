#include "core/search/replace.h"

#include "core/search/fold.h"
#include "core/search/searcher.h"

#include <algorithm>
#include <initializer_list>

namespace koromi::search {
namespace {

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

struct Replaced {
  TextEdit edit;
  qsizetype count = 0;
};

QString concatenated(std::initializer_list<QStringView> parts) {
  qsizetype size = 0;
  for (QStringView part : parts) size += part.size();
  QString joined;
  joined.reserve(size);
  for (QStringView part : parts) joined.append(part);
  return joined;
}

// One pass: the replaced span grows as the occurrences come, so the text is
// searched once; the edit runs from the first occurrence to the end of the last.
Replaced replaceOccurrences(QStringView text, QStringView search, QStringView replacement,
                            CompareMode mode, qsizetype from, Searcher::Hit first) {
  const Searcher searcher(search, mode);
  Replaced result;
  TextEdit &edit = result.edit;
  qsizetype copied = 0;
  Occurrences occurrences(text, searcher, replacement, mode, from, first);
  for (Searcher::Hit hit = occurrences.next(); hit.found(); hit = occurrences.next()) {
    if (result.count++ == 0) edit.start = copied = hit.start;
    edit.inserted.append(text.sliced(copied, hit.start - copied));
    edit.inserted.append(replacement);
    copied = hit.start + hit.length;
  }
  edit.removed = copied - edit.start;
  return result;
}

// One edit doing `first` on text and then `second` on the result.
TextEdit combineEdits(const TextEdit &first, const TextEdit &second, QStringView afterFirst) {
  const qsizetype start = std::min(first.start, second.start);
  const qsizetype secondEnd = second.start + second.removed;
  const qsizetype end = std::max(first.start + first.inserted.size(), secondEnd);
  TextEdit edit;
  edit.start = start;
  edit.removed = end - first.inserted.size() + first.removed - start;
  edit.inserted = concatenated({afterFirst.sliced(start, second.start - start), second.inserted,
                                afterFirst.sliced(secondEnd, end - secondEnd)});
  return edit;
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

QString TextEdit::appliedTo(QStringView text) const {
  return concatenated({text.first(start), inserted, text.sliced(start + removed)});
}

ReplaceAllResult ReplaceAll(QStringView text, qsizetype selStart, qsizetype selLength,
                            QStringView search, QStringView replacement, bool fromTop,
                            CompareMode mode) {
  ReplaceAllResult result;
  const Selection selection = clampSelection(text, selStart, selLength);
  result.selection = selection;
  const bool selectionReplaced = isOccurrence(text, selection, search, mode);
  if (fromTop && selectionReplaced) {
    // The search from the top meets the replaced selection too, so it runs on
    // the text as the first replacement left it.
    const TextEdit first{selection.start, selection.length, replacement.toString()};
    const QString afterFirst = first.appliedTo(text);
    const Replaced rest = replaceOccurrences(afterFirst, search, replacement, mode, 0, {});
    result.replacements = 1 + rest.count;
    result.edit = rest.count ? combineEdits(first, rest.edit, afterFirst) : first;
    const TextEdit &last = rest.count ? rest.edit : first;
    result.selection = {last.start + last.inserted.size(), 0};
    return result;
  }
  const qsizetype from = fromTop ? 0 : selection.start;
  const Searcher::Hit first =
      selectionReplaced ? Searcher::Hit{selection.start, selection.length} : Searcher::Hit{};
  Replaced replaced = replaceOccurrences(text, search, replacement, mode, from, first);
  result.replacements = replaced.count;
  if (replaced.count == 0) return result;
  result.edit = std::move(replaced.edit);
  result.selection = {result.edit.start + result.edit.inserted.size(), 0};
  return result;
}

}  // namespace koromi::search
