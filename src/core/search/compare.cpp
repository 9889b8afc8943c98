/*
 * Turns the 0-based hits of Searcher into 1-based matches and compares texts by fold units, so
 * that a selection can be checked and the next match found.
 */
#include "core/search/compare.h"

#include "core/search/fold.h"
#include "core/search/searcher.h"

namespace koromi::search {

Match FindInText(QStringView text, QStringView search, qsizetype start, CompareMode mode) {
  const Searcher::Hit hit = Searcher(search, mode).find(text, start - 1);
  return hit.found() ? Match{hit.start + 1, hit.length} : Match{};
}

bool TextEquals(QStringView a, QStringView b, CompareMode mode) {
  if (mode == BinaryCompare) return a == b;
  const FoldTable &fold = textFoldTable();
  qsizetype i = 0;
  qsizetype j = 0;
  // For ガス against ｶﾞｽ the first step moves i by 1 and j by 2, so differing lengths alone do not
  // make texts unequal.
  while (i < a.size() && j < b.size()) {
    const FoldedUnit x = foldedUnitAt(a.utf16(), a.size(), i, fold);
    const FoldedUnit y = foldedUnitAt(b.utf16(), b.size(), j, fold);
    if (x.unit != y.unit) return false;
    i += x.width;
    j += y.width;
  }
  return i == a.size() && j == b.size();
}

bool IsOccurrence(QStringView text, qsizetype start, qsizetype length, QStringView search,
                  CompareMode mode) {
  if (search.isEmpty() || !TextEquals(text.sliced(start, length), search, mode)) return false;
  // Searching ｶ in ｶﾞ, the run ｶ compares equal but ends before its mark, so it is refused.
  return mode == BinaryCompare || (!splitsPair(text, start) && !splitsPair(text, start + length));
}

Match FindNext(QStringView text, qsizetype selStart, qsizetype selLength, QStringView search,
               bool fromTop, CompareMode mode) {
  // selStart is 0-based: 3 units selected at 4 give the 1-based start 8.
  const qsizetype start = fromTop ? 1 : selStart + selLength + 1;
  return FindInText(text, search, start, mode);
}

}  // namespace koromi::search
