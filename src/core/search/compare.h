#pragma once
// The comparison rule shared by Find, Replace and the file content search.
//
// Positions are 1-based and count UTF-16 units; 0 means no match.

#include <QString>
#include <QStringView>

namespace koromi::search {

enum CompareMode { BinaryCompare = 0, TextCompare = 1 };

// Smallest p >= start such that the run of text at p, as long as search,
// compares equal to search under mode; 0 when there is none. An empty search
// text finds nothing.
qsizetype FindInText(QStringView text, QStringView search, qsizetype start, CompareMode mode);

bool TextEquals(QStringView a, QStringView b, CompareMode mode);

// The Find button's step: from the top, or behind the current selection.
qsizetype FindNext(QStringView text, qsizetype selStart, qsizetype selLength,
                   QStringView search, bool fromTop, CompareMode mode);

}  // namespace koromi::search
