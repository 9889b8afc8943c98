#pragma once
// The unit folding behind TextCompare: two texts compare equal when they fold
// to the same sequence of fold units. Every unit folds to one unit, except
// that a kana followed by a sound mark that together stand for one voiced
// kana fold as that kana, to one unit for the two: a half-width kana and ﾞ
// or ﾟ (ｶﾞ for ガ), a kana and the spacing ゛ or ゜ (か゛), or a kana and the
// combining U+3099 or U+309A (decomposed text, as macOS writes it).

#include <QStringView>

#include <array>

namespace koromi::search {

using FoldTable = std::array<char16_t, 0x10000>;

// Case (simple case folding), width (full-width ASCII and the ideographic
// space to ASCII, half-width katakana to full-width, the other width variants
// to their ordinary forms), kana type (katakana to hiragana) and the JIS forms
// that the file's code page writes with the bytes of a Microsoft look-alike
// (〜 as ～, ‖ as ∥, − as －, — as ―) folded away. Surrogates fold to
// themselves. Built once from the Unicode data.
const FoldTable &textFoldTable();

inline char16_t foldUnit(char16_t unit) { return textFoldTable()[unit]; }

// ﾞ ﾟ, ゛ ゜ and the combining U+3099 U+309A.
inline bool isSoundMark(char16_t unit) {
  return unit == 0xFF9E || unit == 0xFF9F || (unit >= 0x3099 && unit <= 0x309C);
}

// The fold unit of the voiced kana that a kana and the sound mark behind it
// stand for, or 0 when they stand for none (ｱﾞ, あ゛).
char16_t foldPair(char16_t kana, char16_t mark);

// A kana and its mark fold apart here: a match can neither begin nor end
// between them.
inline bool splitsPair(QStringView text, qsizetype at) {
  return at > 0 && at < text.size() && isSoundMark(text[at].unicode()) &&
         foldPair(text[at - 1].unicode(), text[at].unicode()) != 0;
}

// One fold unit of a text and the number of text units it stands for.
struct FoldedUnit {
  char16_t unit;
  qsizetype width;
};

// The fold unit that begins at `at` (< text size), which does not split a pair.
inline FoldedUnit foldedUnitAt(const char16_t *text, qsizetype size, qsizetype at,
                               const FoldTable &fold) {
  if (at + 1 < size && isSoundMark(text[at + 1]))
    if (const char16_t pair = foldPair(text[at], text[at + 1])) return {pair, 2};
  return {fold[text[at]], 1};
}

// For a fold unit that a pair can stand for, the fold unit of the pair's
// kana alone (が gives か); any other unit gives itself.
char16_t foldOfPairKana(char16_t foldedUnit);

// Whether a fold unit is one that a pair stands for, or that its kana or its
// mark folds to alone: a search text without such units matches no part of
// a pair, so the text can be read unit by unit.
bool concernsPairs(char16_t foldedUnit);

}  // namespace koromi::search
