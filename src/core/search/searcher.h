#pragma once
// A search text prepared once for many scans of a text under one mode.

#include "search/compare.h"

#include <QStringView>

#include <string>
#include <vector>

namespace koromi {

class Searcher {
 public:
  Searcher(QStringView search, CompareMode mode);

  // 0-based index of the first occurrence that begins at or after from, or -1.
  // An empty search text has no occurrence.
  qsizetype find(QStringView text, qsizetype from) const;

  qsizetype length() const { return qsizetype(pattern_.size()); }

 private:
  qsizetype findExact(QStringView text, qsizetype from) const;
  qsizetype findFolded(QStringView text, qsizetype from) const;
  template <typename Map>
  qsizetype findLinear(QStringView text, qsizetype from, Map map) const;

  CompareMode mode_;
  std::u16string pattern_;         // the search text, folded under TextCompare
  std::vector<qsizetype> border_;  // longest proper border of each prefix of pattern_
};

}  // namespace koromi
