#pragma once
// Replacing occurrences of a search text, one at a time or all at once, under
// the comparison rule of compare.h. Selections are 0-based (start, length).

#include "core/document/textrun.h"
#include "core/search/compare.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace koromi::search {

struct Selection {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const Selection &) const = default;
};

struct ReplaceStep {
  QString text;
  Selection selection;
  bool replaced = false;  // the selection was an occurrence and became the replacement
  bool found = false;     // a further occurrence was found and selected
};

// The Replace button: a selection that equals the search text is replaced and
// the caret stands behind the replacement; then the next occurrence is looked
// for from the top or from the selection start, and selected when found. An
// empty search text neither matches nor replaces anything.
ReplaceStep ReplaceNext(QStringView text, qsizetype selStart, qsizetype selLength,
                        QStringView search, QStringView replacement, bool fromTop,
                        CompareMode mode);

struct ReplaceAllResult {
  std::vector<document::TextRun> runs;  // ascending and apart, positions in the text as it was
  QString inserted;               // the runs' new texts, one behind the other
  Selection selection;            // the selection once all is done
  qsizetype replacements = 0;

  bool changed() const { return replacements > 0; }
  QString appliedTo(QStringView text) const;
};

// Repeating the Replace button until it finds nothing, in one pass: the
// first step may replace the selection and searches from the top or from the
// selection; every later step replaces the occurrence found before and goes on
// behind its replacement, so no replacement is searched again.
ReplaceAllResult ReplaceAll(QStringView text, qsizetype selStart, qsizetype selLength,
                            QStringView search, QStringView replacement, bool fromTop,
                            CompareMode mode);

}  // namespace koromi::search
