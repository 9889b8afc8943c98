#include "search/fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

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
  return table;
}

}  // namespace

const FoldTable &textFoldTable() {
  static const FoldTable table = buildTable();
  return table;
}

}  // namespace koromi::search
