#pragma once
// The runs in which two texts differ, for an edit that changes a text here
// and there (a conversion, a Replace All) to be kept as what it changed.

#include "core/document/textrun.h"

#include <QStringView>

#include <vector>

namespace koromi::document {

// Runs (ascending, apart, positions in `before`) that turn `before` into
// `after`, none cutting a CR LF in two. Texts of one length are compared
// unit by unit; otherwise lines are paired when both have as many, and each
// differing line is one run from its first to its last difference. Runs
// nearer than a few units join, as each run costs more than a few units.
std::vector<TextRun> changedRuns(QStringView before, QStringView after);

// The smallest differing middle of two texts, never cutting a CR LF in two:
// [prefix, oldEnd) of `before` became [prefix, newEnd) of `after`.
struct Middle {
  qsizetype prefix, oldEnd, newEnd;
};
Middle differingMiddle(QStringView before, QStringView after);

}  // namespace koromi::document
