#include "search/compare.h"

#include "search/fold.h"
#include "search/searcher.h"

#include <algorithm>

namespace koromi::search {

qsizetype FindInText(QStringView text, QStringView search, qsizetype start, CompareMode mode) {
  return Searcher(search, mode).find(text, start - 1) + 1;
}

bool TextEquals(QStringView a, QStringView b, CompareMode mode) {
  if (a.size() != b.size()) return false;
  if (mode == BinaryCompare) return a == b;
  const FoldTable &fold = textFoldTable();
  return std::equal(a.utf16(), a.utf16() + a.size(), b.utf16(),
                    [&](char16_t x, char16_t y) { return fold[x] == fold[y]; });
}

qsizetype FindNext(QStringView text, qsizetype selStart, qsizetype selLength,
                   QStringView search, bool fromTop, CompareMode mode) {
  const qsizetype start = fromTop ? 1 : selStart + selLength + 1;
  return FindInText(text, search, start, mode);
}

}  // namespace koromi::search
