#pragma once
// A search text prepared once for many scans of a text under one mode.

#include "search/compare.h"

#include <QStringView>

#include <string>

namespace koromi {

class Searcher {
 public:
  // The search text must outlive the searcher.
  Searcher(QStringView search, CompareMode mode);

  // 0-based index of the first occurrence that begins at or after from, or -1.
  // An empty search text has no occurrence.
  qsizetype find(QStringView text, qsizetype from) const;

  qsizetype length() const { return search_.size(); }

 private:
  qsizetype findExact(QStringView text, qsizetype from) const;
  qsizetype findFolded(QStringView text, qsizetype from) const;

  QStringView search_;
  CompareMode mode_;
  std::u16string folded_;  // the search text folded, under TextCompare
};

}  // namespace koromi
