#include "search/searcher.h"

#include "search/fold.h"

#include <algorithm>
#include <cstring>

namespace koromi {
namespace {

bool sameUnits(const char16_t *a, const char16_t *b, qsizetype length) {
  return std::memcmp(a, b, size_t(length) * sizeof(char16_t)) == 0;
}

bool sameFolded(const char16_t *text, const char16_t *folded, qsizetype length,
                const FoldTable &fold) {
  for (qsizetype k = 0; k < length; ++k)
    if (fold[text[k]] != folded[k]) return false;
  return true;
}

}  // namespace

Searcher::Searcher(QStringView search, CompareMode mode) : search_(search), mode_(mode) {
  if (mode_ == BinaryCompare) return;
  const FoldTable &fold = textFoldTable();
  folded_.resize(size_t(search.size()));
  std::transform(search.utf16(), search.utf16() + search.size(), folded_.begin(),
                 [&](char16_t unit) { return fold[unit]; });
}

qsizetype Searcher::find(QStringView text, qsizetype from) const {
  from = std::max<qsizetype>(from, 0);
  if (search_.isEmpty() || from > text.size() - search_.size()) return -1;
  return mode_ == BinaryCompare ? findExact(text, from) : findFolded(text, from);
}

qsizetype Searcher::findExact(QStringView text, qsizetype from) const {
  const char16_t *t = text.utf16();
  const char16_t *s = search_.utf16();
  const qsizetype last = text.size() - search_.size();
  const QChar first(s[0]);
  for (qsizetype i = from; i <= last; ++i) {
    // Looking for one unit is vectorised, so the candidates come quickly.
    i = text.indexOf(first, i);
    if (i < 0 || i > last) return -1;
    if (sameUnits(t + i + 1, s + 1, search_.size() - 1)) return i;
  }
  return -1;
}

// The text is folded unit by unit as the scan passes it, never as a whole.
// Candidates are tested on their first two units at once, which keeps a
// common first unit (の, a space) from stopping the scan at every turn.
qsizetype Searcher::findFolded(QStringView text, qsizetype from) const {
  const FoldTable &fold = textFoldTable();
  const char16_t *t = text.utf16();
  const qsizetype last = text.size() - search_.size();
  const char16_t first = folded_[0];
  if (search_.size() == 1) {
    for (qsizetype i = from; i <= last; ++i)
      if (fold[t[i]] == first) return i;
    return -1;
  }
  const char16_t second = folded_[1];
  const qsizetype rest = search_.size() - 2;
  for (qsizetype i = from; i <= last; ++i) {
    if (((fold[t[i]] == first) & (fold[t[i + 1]] == second)) &&
        sameFolded(t + i + 2, folded_.data() + 2, rest, fold))
      return i;
  }
  return -1;
}

}  // namespace koromi
