#pragma once
// The byte forms in which a file of one form can hold a character of the
// search string: in exact mode the character's own; in text mode those of
// every unit that folds alike, and a kana followed by a sound mark that
// stands for it (ｳﾞ or ウ゛ for ヴ). The units that fold alike are learnt
// once, not by a pass over every unit for each character.

#include "core/search/compare.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace koromi::findopen {

// A form's bytes for one unit, and for a kana followed by a mark (none
// where the form cannot hold the two).
using UnitForms = std::function<std::vector<QByteArray>(char16_t unit)>;
using PairForms = std::function<std::vector<QByteArray>(char16_t kana, char16_t mark)>;

std::vector<QByteArray> formsMatching(char16_t unit, search::CompareMode mode, const UnitForms &formsOf,
                                      const PairForms &pairFormsOf);

}  // namespace koromi::findopen
