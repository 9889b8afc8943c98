#pragma once
// A search text prepared once for many scans of a text under one mode.

#include "search/compare.h"

#include <QStringView>

#include <string>
#include <vector>

namespace koromi::search {

class Searcher {
 public:
  Searcher(QStringView search, CompareMode mode);

  // 0-based index of the first occurrence that begins at or after from, or -1.
  // An empty search text has no occurrence. Safe to call from several threads.
  qsizetype find(QStringView text, qsizetype from) const;

  // Checking candidates one by one is quick on real texts; on very
  // repetitive ones a linear scan takes over once checking has cost this
  // many units more than the scan has passed.
  static constexpr qsizetype kCheckingSlack = 1 << 16;

  // The same for one of many searches through a text: `credit` (start it at
  // kCheckingSlack) carries the checking allowance from call to call, so that
  // the whole run stays linear in the text.
  qsizetype find(QStringView text, qsizetype from, qsizetype &credit) const;

  qsizetype length() const { return qsizetype(pattern_.size()); }

 private:
  // Both add the units they spent on checking candidates to `checked`.
  qsizetype findExact(QStringView text, qsizetype from, qsizetype credit,
                      qsizetype &checked) const;
  qsizetype findFolded(QStringView text, qsizetype from, qsizetype credit,
                       qsizetype &checked) const;
  template <typename Map>
  qsizetype findLinear(QStringView text, qsizetype from, Map map) const;

  CompareMode mode_;
  std::u16string pattern_;         // the search text, folded under TextCompare
  std::vector<qsizetype> border_;  // longest proper border of each prefix of pattern_
};

}  // namespace koromi::search
