#pragma once
// A search text prepared once for many scans of a text under one mode.

#include "core/search/compare.h"

#include <QStringView>

#include <string>
#include <vector>

namespace koromi::search {

class Searcher {
 public:
  Searcher(QStringView search, CompareMode mode);

  // An occurrence: 0-based start and length in the text, or start -1. Under
  // TextCompare the length can differ from the search text's: ｶﾞｽ is an
  // occurrence of ガス.
  struct Hit {
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
  };

  // The first occurrence that begins at or after from. An empty search text
  // has no occurrence. Safe to call from several threads.
  Hit find(QStringView text, qsizetype from) const;

  // Checking candidates one by one is quick on real texts; on very
  // repetitive ones a linear scan takes over once checking has cost this
  // many units more than the scan has passed.
  static constexpr qsizetype kCheckingSlack = 1 << 16;

  // The same for one of many searches through a text: `credit` (start it at
  // kCheckingSlack) carries the checking allowance from call to call, so that
  // the whole run stays linear in the text.
  Hit find(QStringView text, qsizetype from, qsizetype &credit) const;

 private:
  qsizetype length() const { return qsizetype(pattern_.size()); }
  // Both add the units they spent on checking candidates to `checked`.
  Hit findExact(QStringView text, qsizetype from, qsizetype credit, qsizetype &checked) const;
  Hit findFolded(QStringView text, qsizetype from, qsizetype credit, qsizetype &checked) const;
  template <typename Scan>
  Hit findCandidates(QStringView text, qsizetype from, qsizetype credit, qsizetype &checked,
                     Scan next) const;
  qsizetype foldedMatchEnd(QStringView text, qsizetype at) const;
  template <typename Read>
  Hit findLinear(QStringView text, qsizetype from, Read read) const;

  CompareMode mode_;
  std::u16string pattern_;         // the search text, as fold units under TextCompare
  std::vector<qsizetype> border_;  // longest proper border of each prefix of pattern_
  // Under TextCompare, what the first unit of an occurrence's first (or
  // second) fold unit folds to on its own: the kana of a pair where a pair
  // can stand for the pattern's unit (か of ｶﾞ for が), else the unit itself.
  char16_t firstAlone_ = 0;
  char16_t secondAlone_ = 0;
  // No unit of the pattern concerns a half-width kana and its mark, so each
  // text unit is a fold unit of its own (most searches).
  bool readsUnits_ = true;
};

}  // namespace koromi::search
