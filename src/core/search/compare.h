#pragma once
// The comparison rule shared by Find, Replace and the file content search.
//
// Positions are 1-based and count UTF-16 units; 0 means no match. Under
// TextCompare a half-width kana and the ﾞ or ﾟ behind it that stand for one
// voiced kana count as that kana: ガス and ｶﾞｽ compare equal, and no match
// begins or ends between the kana and its mark. So a match can be longer or
// shorter than the search text.

#include <QString>
#include <QStringView>

namespace koromi::search {

enum CompareMode { BinaryCompare = 0, TextCompare = 1 };

struct Match {
  qsizetype position = 0;  // 1-based; 0 when there is none
  qsizetype length = 0;
  bool found() const { return position > 0; }
  bool operator==(const Match &) const = default;
};

// The match with the smallest position p >= start: the run of text at p that
// compares equal to search under mode. No match when there is none; an empty
// search text finds nothing.
Match FindInText(QStringView text, QStringView search, qsizetype start, CompareMode mode);

bool TextEquals(QStringView a, QStringView b, CompareMode mode);

// Whether the run of `length` units at the 0-based `start` of text is an
// occurrence of search there: it compares equal and, under TextCompare, cuts
// no kana from its mark. An empty search text has no occurrence.
bool IsOccurrence(QStringView text, qsizetype start, qsizetype length, QStringView search,
                  CompareMode mode);

// The Find button's step: from the top, or behind the current selection.
Match FindNext(QStringView text, qsizetype selStart, qsizetype selLength, QStringView search,
               bool fromTop, CompareMode mode);

}  // namespace koromi::search
