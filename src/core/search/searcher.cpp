#include "core/search/searcher.h"

#include "core/search/fold.h"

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

std::u16string foldedUnits(QStringView text) {
  const FoldTable &fold = textFoldTable();
  std::u16string units;
  units.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    const FoldedUnit unit = foldedUnitAt(text.utf16(), text.size(), i, fold);
    units += unit.unit;
    i += unit.width;
  }
  return units;
}

// Scans that stop at the next candidate only, so that they stay tight loops;
// a fold unit that no pair stands for is matched by one comparison.
auto equalTo(char16_t unit) {
  return [unit](char16_t u) { return u == unit; };
}
auto equalToEither(char16_t unit, char16_t alone) {
  return [unit, alone](char16_t u) { return (u == unit) | (u == alone); };
}

template <typename First>
auto scanningFirst(const char16_t *t, qsizetype last, const FoldTable &fold, First first) {
  return [=, &fold](qsizetype i) {
    for (; i <= last; ++i)
      if (first(fold[t[i]])) return i;
    return i;
  };
}

template <typename Second>
auto scanningTwo(const char16_t *t, qsizetype last, const FoldTable &fold, char16_t first,
                 Second second) {
  return [=, &fold](qsizetype i) {
    while (i <= last && !(fold[t[i]] == first && second(fold[t[i + 1]]))) ++i;
    return i;
  };
}

}  // namespace

Searcher::Searcher(QStringView search, CompareMode mode) : mode_(mode) {
  if (mode_ == TextCompare) {
    pattern_ = foldedUnits(search);
    if (pattern_.size() > 0) firstAlone_ = foldOfPairKana(pattern_[0]);
    if (pattern_.size() > 1) secondAlone_ = foldOfPairKana(pattern_[1]);
    readsUnits_ = std::none_of(pattern_.begin(), pattern_.end(), concernsPairs);
  } else {
    pattern_.assign(search.utf16(), search.utf16() + search.size());
  }
  border_ = borders(pattern_);
}

Searcher::Hit Searcher::find(QStringView text, qsizetype from) const {
  qsizetype credit = kCheckingSlack;
  return find(text, from, credit);
}

Searcher::Hit Searcher::find(QStringView text, qsizetype from, qsizetype &credit) const {
  from = std::max<qsizetype>(from, 0);
  // Every fold unit stands for at least one unit of the text.
  if (pattern_.empty() || from > text.size() - length()) return {};
  qsizetype checked = 0;
  const Hit found = mode_ == BinaryCompare ? findExact(text, from, credit, checked)
                                           : findFolded(text, from, credit, checked);
  credit += (found.found() ? found.start : text.size()) - from - checked;
  return found;
}

Searcher::Hit Searcher::findExact(QStringView text, qsizetype from, qsizetype credit,
                                  qsizetype &checked) const {
  const char16_t *t = text.utf16();
  const char16_t *s = pattern_.data();
  const qsizetype last = text.size() - length();
  const QChar first(s[0]);
  qsizetype i = from;
  for (; i <= last; ++i) {
    // Looking for one unit is vectorised, so the candidates come quickly.
    i = text.indexOf(first, i);
    if (i < 0 || i > last) return {};
    if (sameUnits(t + i + 1, s + 1, length() - 1)) return {i, length()};
    if ((checked += length()) > i - from + credit) break;
  }
  if (i > last) return {};
  return findLinear(text, i, [t](qsizetype at) { return FoldedUnit{t[at], 1}; });
}

// The end of the occurrence that begins at `at`, or -1.
qsizetype Searcher::foldedMatchEnd(QStringView text, qsizetype at) const {
  if (splitsPair(text, at)) return -1;
  const FoldTable &fold = textFoldTable();
  const char16_t *t = text.utf16();
  const qsizetype n = text.size();
  for (const char16_t expected : pattern_) {
    if (at >= n) return -1;
    const FoldedUnit unit = foldedUnitAt(t, n, at, fold);
    if (unit.unit != expected) return -1;
    at += unit.width;
  }
  return at;
}

// The text is folded unit by unit as the scan passes it, never as a whole.
// Candidates are picked by the fold of single units, a pair's kana standing
// for the pair (ｶ of ｶﾞ for が), and then checked fold unit by fold unit.
// Where the first fold unit is a single unit, candidates are tested on their
// first two units at once, which keeps a common first unit (の, a space) from
// stopping the scan at every turn.
Searcher::Hit Searcher::findFolded(QStringView text, qsizetype from, qsizetype credit,
                                   qsizetype &checked) const {
  const FoldTable &fold = textFoldTable();
  const char16_t *t = text.utf16();
  const qsizetype last = text.size() - length();
  const char16_t first = pattern_[0];
  if (length() == 1 || firstAlone_ != first) {
    if (firstAlone_ == first)
      return findCandidates(text, from, credit, checked, scanningFirst(t, last, fold, equalTo(first)));
    return findCandidates(text, from, credit, checked,
                          scanningFirst(t, last, fold, equalToEither(first, firstAlone_)));
  }
  const char16_t second = pattern_[1];
  if (secondAlone_ == second)
    return findCandidates(text, from, credit, checked,
                          scanningTwo(t, last, fold, first, equalTo(second)));
  return findCandidates(text, from, credit, checked,
                        scanningTwo(t, last, fold, first, equalToEither(second, secondAlone_)));
}

// Each candidate that `next` finds is checked fold unit by fold unit.
template <typename Scan>
Searcher::Hit Searcher::findCandidates(QStringView text, qsizetype from, qsizetype credit,
                                       qsizetype &checked, Scan next) const {
  const FoldTable &fold = textFoldTable();
  const char16_t *t = text.utf16();
  const qsizetype n = text.size();
  const qsizetype last = n - length();
  qsizetype i = from;
  for (;; ++i) {
    i = next(i);
    if (i > last) return {};
    if (readsUnits_) {
      if (sameFolded(t + i, pattern_.data(), length(), fold)) return {i, length()};
    } else if (const qsizetype end = foldedMatchEnd(text, i); end >= 0) {
      return {i, end - i};
    }
    if ((checked += length()) > i - from + credit) break;
  }
  if (readsUnits_) return findLinear(text, i, [&](qsizetype at) { return FoldedUnit{fold[t[at]], 1}; });
  if (splitsPair(text, i)) ++i;
  return findLinear(text, i, [&](qsizetype at) { return foldedUnitAt(t, n, at, fold); });
}

// Knuth-Morris-Pratt over the fold units: linear however the text repeats.
// `read` gives the fold unit at a position of the text.
template <typename Read>
Searcher::Hit Searcher::findLinear(QStringView text, qsizetype from, Read read) const {
  const size_t m = pattern_.size();
  std::vector<qsizetype> starts(m);  // where the last m fold units began, round robin
  size_t k = 0;
  size_t count = 0;
  for (qsizetype at = from; at < text.size();) {
    const FoldedUnit unit = read(at);
    starts[count++ % m] = at;
    while (k > 0 && pattern_[k] != unit.unit) k = size_t(border_[k - 1]);
    if (pattern_[k] == unit.unit) ++k;
    at += unit.width;
    if (k == m) {
      const qsizetype start = starts[(count - m) % m];
      return {start, at - start};
    }
  }
  return {};
}

}  // namespace koromi::search
