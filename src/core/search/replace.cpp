#include "search/replace.h"

#include "search/searcher.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace koromi::search {
namespace {

Selection clampSelection(QStringView text, qsizetype start, qsizetype length) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  return {start, std::clamp<qsizetype>(length, 0, text.size() - start)};
}

bool isOccurrence(QStringView text, Selection selection, QStringView search, CompareMode mode) {
  return !search.isEmpty() &&
         TextEquals(text.sliced(selection.start, selection.length), search, mode);
}

// The occurrences that the repeated Replace button meets from `from` on, each
// looked for behind the one before; `atFrom` says that one begins at from
// already (the selection that the first step replaces).
class Occurrences {
 public:
  Occurrences(QStringView text, const Searcher &searcher, qsizetype from, bool atFrom)
      : text_(text), searcher_(searcher), from_(from), atFrom_(atFrom) {}

  // 0-based start of the next occurrence, or -1.
  qsizetype next() {
    const qsizetype position = atFrom_ ? from_ : searcher_.find(text_, from_, credit_);
    atFrom_ = false;
    if (position >= 0) from_ = position + searcher_.length();
    return position;
  }

 private:
  QStringView text_;
  const Searcher &searcher_;
  qsizetype from_;
  bool atFrom_;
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

char16_t *copyUnits(char16_t *out, QStringView units) {
  if (units.isEmpty()) return out;  // an empty view may have no data at all
  std::memcpy(out, units.utf16(), size_t(units.size()) * sizeof(char16_t));
  return out + units.size();
}

// Counts first and writes second, so the result is allocated once at its
// exact size; the edit runs from the first occurrence to the end of the last.
Replaced replaceOccurrences(QStringView text, QStringView search, QStringView replacement,
                            CompareMode mode, qsizetype from, bool atFrom) {
  const Searcher searcher(search, mode);
  Replaced result;
  qsizetype end = 0;
  Occurrences counting(text, searcher, from, atFrom);
  for (qsizetype at = counting.next(); at >= 0; at = counting.next()) {
    if (result.count++ == 0) result.edit.start = at;
    end = at + search.size();
  }
  if (result.count == 0) return result;

  TextEdit &edit = result.edit;
  edit.removed = end - edit.start;
  edit.inserted = QString(edit.removed + result.count * (replacement.size() - search.size()),
                          Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(edit.inserted.data());
  qsizetype copied = edit.start;
  Occurrences writing(text, searcher, from, atFrom);
  for (qsizetype at = writing.next(); at >= 0; at = writing.next()) {
    out = copyUnits(out, text.sliced(copied, at - copied));
    out = copyUnits(out, replacement);
    copied = at + search.size();
  }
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
  const qsizetype found = FindInText(step.text, search, start, mode);
  step.found = found > 0;
  if (step.found) step.selection = {found - 1, search.size()};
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
    const Replaced rest = replaceOccurrences(afterFirst, search, replacement, mode, 0, false);
    result.replacements = 1 + rest.count;
    result.edit = rest.count ? combineEdits(first, rest.edit, afterFirst) : first;
    const TextEdit &last = rest.count ? rest.edit : first;
    result.selection = {last.start + last.inserted.size(), 0};
    return result;
  }
  const qsizetype from = fromTop ? 0 : selection.start;
  Replaced replaced = replaceOccurrences(text, search, replacement, mode, from, selectionReplaced);
  result.replacements = replaced.count;
  if (replaced.count == 0) return result;
  result.edit = std::move(replaced.edit);
  result.selection = {result.edit.start + result.edit.inserted.size(), 0};
  return result;
}

}  // namespace koromi::search
