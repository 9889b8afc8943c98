#include "core/search/fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <bitset>
#include <utility>

namespace koromi::search {
namespace {

constexpr char16_t kHalfwidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfwidthSemiVoicedMark = 0xFF9F;
constexpr char16_t kVoicedMark = 0x309B;      // the spacing forms, as typed
constexpr char16_t kSemiVoicedMark = 0x309C;  // on their own

// The ordinary form of a width variant, from its <narrow> or <wide>
// decomposition; a unit that is no width variant stays.
char16_t unfoldWidth(char16_t unit, const icu::Normalizer2 &nfkd) {
  // The half-width marks stand alone, so they match the spacing marks rather
  // than the combining ones their decomposition names.
  if (unit == kHalfwidthVoicedMark) return kVoicedMark;
  if (unit == kHalfwidthSemiVoicedMark) return kSemiVoicedMark;
  const auto type = u_getIntPropertyValue(unit, UCHAR_DECOMPOSITION_TYPE);
  if (type != U_DT_NARROW && type != U_DT_WIDE) return unit;
  icu::UnicodeString decomposition;
  if (!nfkd.getRawDecomposition(unit, decomposition) || decomposition.length() != 1)
    return unit;
  return decomposition.charAt(0);
}

char16_t foldCase(char16_t unit) {
  const UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
  return U_IS_BMP(folded) && !U_IS_SURROGATE(folded) ? char16_t(folded) : unit;
}

// Katakana ァ-ヶ and the iteration marks ヽヾ sit 0x60 above their hiragana.
char16_t foldKana(char16_t unit) {
  const bool katakana = (unit >= 0x30A1 && unit <= 0x30F6) || unit == 0x30FD || unit == 0x30FE;
  return katakana ? char16_t(unit - 0x60) : unit;
}

char16_t foldOnce(char16_t unit, const icu::Normalizer2 &nfkd) {
  return foldKana(foldCase(unfoldWidth(unit, nfkd)));
}

// The JIS forms and the Microsoft forms that the file's code page writes
// with the same bytes: a reader cannot tell them apart.
constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
    {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
};

FoldTable buildTable() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  FoldTable table;
  for (unsigned u = 0; u < table.size(); ++u) {
    char16_t unit = char16_t(u);
    // A few rounds make the result stable: a folded unit folds to itself.
    for (int round = 0; round < 3 && U_SUCCESS(status) && !U_IS_SURROGATE(unit); ++round)
      unit = foldOnce(unit, *nfkd);
    table[u] = unit;
  }
  for (auto [jis, microsoft] : kLookAlikes) table[jis] = table[microsoft];
  return table;
}

// The kana a sound mark can follow: hiragana and katakana U+3041-U+30FF
// (ゝ and ヽ included), then the half-width katakana ｦ-ﾝ.
constexpr char16_t kFirstKana = 0x3041;
constexpr char16_t kLastKana = 0x30FF;
constexpr char16_t kFirstHalfwidthKana = 0xFF66;  // ｦ
constexpr char16_t kLastHalfwidthKana = 0xFF9D;   // ﾝ
constexpr int kKanaCount = kLastKana - kFirstKana + 1;
constexpr int kPairKanaCount = kKanaCount + (kLastHalfwidthKana - kFirstHalfwidthKana + 1);

// The place of a kana in the pair table, or -1.
int kanaIndex(char16_t kana) {
  if (kana >= kFirstKana && kana <= kLastKana) return kana - kFirstKana;
  if (kana >= kFirstHalfwidthKana && kana <= kLastHalfwidthKana) return kKanaCount + (kana - kFirstHalfwidthKana);
  return -1;
}

char16_t kanaAt(int index) {
  return index < kKanaCount ? char16_t(kFirstKana + index) : char16_t(kFirstHalfwidthKana + (index - kKanaCount));
}

// 0 for the voiced marks ﾞ ゛ U+3099, 1 for the semi-voiced ﾟ ゜ U+309A.
int markIndex(char16_t mark) {
  return mark == 0xFF9F || mark == kSemiVoicedMark || mark == 0x309A ? 1 : 0;
}

// The fold unit of each kana followed by a voiced (even index) or
// semi-voiced (odd index) mark, 0 where the two compose to no kana.
using PairTable = std::array<char16_t, 2 * kPairKanaCount>;

PairTable buildPairTable(const FoldTable &fold) {
  PairTable pairs{};
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
  for (int k = 0; k < kPairKanaCount && U_SUCCESS(status); ++k) {
    for (int m = 0; m < 2; ++m) {
      const char16_t units[] = {kanaAt(k), char16_t(0x3099 + m)};
      const icu::UnicodeString composed = nfkc->normalize(icu::UnicodeString(units, 2), status);
      if (U_SUCCESS(status) && composed.length() == 1) pairs[size_t(2 * k + m)] = fold[composed.charAt(0)];
    }
  }
  return pairs;
}

const PairTable &pairTable() {
  static const PairTable pairs = buildPairTable(textFoldTable());
  return pairs;
}

}  // namespace

const FoldTable &textFoldTable() {
  static const FoldTable table = buildTable();
  return table;
}

char16_t foldPair(char16_t kana, char16_t mark) {
  const int k = kanaIndex(kana);
  if (k < 0 || !isSoundMark(mark)) return 0;
  return pairTable()[size_t(2 * k + markIndex(mark))];
}

char16_t foldOfPairKana(char16_t foldedUnit) {
  const PairTable &pairs = pairTable();
  for (int i = 0; i < int(pairs.size()); ++i)
    if (pairs[size_t(i)] == foldedUnit) return foldUnit(kanaAt(i / 2));
  return foldedUnit;
}

}  // namespace koromi::search

namespace koromi::search {

bool concernsPairs(char16_t foldedUnit) {
  static const std::bitset<0x10000> concerned = [] {
    std::bitset<0x10000> units;
    const PairTable &pairs = pairTable();
    for (int i = 0; i < int(pairs.size()); ++i) {
      if (!pairs[size_t(i)]) continue;
      units[pairs[size_t(i)]] = true;
      units[foldUnit(kanaAt(i / 2))] = true;
    }
    for (const char16_t mark : {u'\uFF9E', u'\uFF9F', u'\u3099', u'\u309A', u'\u309B', u'\u309C'})
      units[foldUnit(mark)] = true;
    return units;
  }();
  return concerned[foldedUnit];
}

}  // namespace koromi::search
