#pragma once
// The unit folding behind TextCompare: two texts compare equal when they have
// the same length and every unit folds to the same unit. Folding one unit to
// one unit keeps every position of a match the same in the text and in its
// folded form.

#include <array>

namespace koromi::search {

using FoldTable = std::array<char16_t, 0x10000>;

// Case (simple case folding), width (full-width ASCII and the ideographic
// space to ASCII, half-width katakana to full-width, the other width variants
// to their ordinary forms) and kana type (katakana to hiragana) folded away.
// Surrogates fold to themselves. Built once from the Unicode data.
const FoldTable &textFoldTable();

inline char16_t foldUnit(char16_t unit) { return textFoldTable()[unit]; }

}  // namespace koromi::search
