#include "search/searcher.h"

#include "search/fold.h"

#include <algorithm>
#include <cstring>

namespace koromi::search {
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

std::vector<qsizetype> borders(const std::u16string &pattern) {
  std::vector<qsizetype> border(pattern.size(), 0);
  for (size_t i = 1, k = 0; i < pattern.size(); ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = size_t(border[k - 1]);
    if (pattern[i] == pattern[k]) ++k;
    border[i] = qsizetype(k);
  }
  return border;
}

}  // namespace

Searcher::Searcher(QStringView search, CompareMode mode)
    : mode_(mode), pattern_(search.utf16(), search.utf16() + search.size()) {
  if (mode_ == TextCompare) {
    const FoldTable &fold = textFoldTable();
    for (char16_t &unit : pattern_) unit = fold[unit];
  }
  border_ = borders(pattern_);
}

qsizetype Searcher::find(QStringView text, qsizetype from) const {
  qsizetype credit = kCheckingSlack;
  return find(text, from, credit);
}

qsizetype Searcher::find(QStringView text, qsizetype from, qsizetype &credit) const {
  from = std::max<qsizetype>(from, 0);
  if (pattern_.empty() || from > text.size() - length()) return -1;
  qsizetype checked = 0;
  const qsizetype found = mode_ == BinaryCompare ? findExact(text, from, credit, checked)
                                                 : findFolded(text, from, credit, checked);
  credit += (found >= 0 ? found : text.size()) - from - checked;
  return found;
}

qsizetype Searcher::findExact(QStringView text, qsizetype from, qsizetype credit,
                              qsizetype &checked) const {
  const char16_t *t = text.utf16();
  const char16_t *s = pattern_.data();
  const qsizetype last = text.size() - length();
  const QChar first(s[0]);
  qsizetype i = from;
  for (; i <= last; ++i) {
    // Looking for one unit is vectorised, so the candidates come quickly.
    i = text.indexOf(first, i);
    if (i < 0 || i > last) return -1;
    if (sameUnits(t + i + 1, s + 1, length() - 1)) return i;
    if ((checked += length()) > i - from + credit) break;
  }
  return i <= last ? findLinear(text, i, [](char16_t unit) { return unit; }) : -1;
}

// The text is folded unit by unit as the scan passes it, never as a whole.
// Candidates are tested on their first two units at once, which keeps a
// common first unit (の, a space) from stopping the scan at every turn.
qsizetype Searcher::findFolded(QStringView text, qsizetype from, qsizetype credit,
                               qsizetype &checked) const {
  const FoldTable &fold = textFoldTable();
  const char16_t *t = text.utf16();
  const qsizetype last = text.size() - length();
  const char16_t first = pattern_[0];
  if (length() == 1) {
    for (qsizetype i = from; i <= last; ++i)
      if (fold[t[i]] == first) return i;
    return -1;
  }
  const char16_t second = pattern_[1];
  const qsizetype rest = length() - 2;
  qsizetype i = from;
  for (; i <= last; ++i) {
    if ((fold[t[i]] == first) & (fold[t[i + 1]] == second)) {
      if (sameFolded(t + i + 2, pattern_.data() + 2, rest, fold)) return i;
      if ((checked += rest) > i - from + credit) break;
    }
  }
  return i <= last ? findLinear(text, i, [&](char16_t unit) { return fold[unit]; }) : -1;
}

// Knuth-Morris-Pratt over the mapped units: linear however the text repeats.
template <typename Map>
qsizetype Searcher::findLinear(QStringView text, qsizetype from, Map map) const {
  const char16_t *t = text.utf16();
  const qsizetype m = length();
  qsizetype k = 0;
  for (qsizetype i = from; i < text.size(); ++i) {
    const char16_t unit = map(t[i]);
    while (k > 0 && pattern_[size_t(k)] != unit) k = border_[size_t(k - 1)];
    if (pattern_[size_t(k)] == unit) ++k;
    if (k == m) return i - m + 1;
  }
  return -1;
}

}  // namespace koromi::search
