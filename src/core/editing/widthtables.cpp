#include "core/editing/widthtables.h"

#include "core/editing/codepage.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace koromi::editing {
namespace {


icu::UnicodeString rawDecomposition(const icu::Normalizer2 &normalizer, char16_t unit) {
  icu::UnicodeString decomposition;
  normalizer.getRawDecomposition(unit, decomposition);
  return decomposition;
}

// The one unit a <wide> or <narrow> decomposition names.
char16_t widthPartner(const icu::Normalizer2 &nfkd, char16_t unit) {
  const icu::UnicodeString decomposition = rawDecomposition(nfkd, unit);
  return decomposition.length() == 1 ? decomposition.charAt(0) : unit;
}

void fillIdentity(WidthTables::Table &table) {
  for (unsigned u = 0; u < table.size(); ++u) table[u] = char16_t(u);
}

void fillWidthForms(WidthTables &t, const icu::Normalizer2 &nfkd) {
  for (char16_t unit = 0xFF01; unit <= 0xFF5E; ++unit) {  // full-width ASCII
    const char16_t ascii = widthPartner(nfkd, unit);
    t.narrow[unit] = ascii;
    t.wide[ascii] = unit;
  }
  t.narrow[0x3000] = u' ';
  t.wide[u' '] = 0x3000;
  // ¢ £ ¬ ¯ ¦ ¥ ₩ widen; the other way they stay, as the narrow signs have
  // no single-byte code in the file's code page.
  for (char16_t unit = 0xFFE0; unit <= 0xFFE6; ++unit) t.wide[widthPartner(nfkd, unit)] = unit;
  for (char16_t unit = 0xFF61; unit <= 0xFF9D; ++unit) {  // half-width katakana and signs
    const char16_t full = widthPartner(nfkd, unit);
    t.narrow[full] = unit;
    t.wide[unit] = full;
  }
  for (char16_t unit = 0xFFE8; unit <= 0xFFEE; ++unit) t.wide[unit] = widthPartner(nfkd, unit);
  // The half-width sound marks are spacing characters of their own.
  t.narrow[kVoicedMark] = t.narrow[kCombiningVoicedMark] = kHalfwidthVoicedMark;
  t.narrow[kSemiVoicedMark] = t.narrow[kCombiningSemiVoicedMark] = kHalfwidthSemiVoicedMark;
  t.wide[kHalfwidthVoicedMark] = kVoicedMark;
  t.wide[kHalfwidthSemiVoicedMark] = kSemiVoicedMark;
}

// ガ is カ + U+3099: it narrows to ｶﾞ, and ｶﾞ, カ゛ and カ + U+3099 widen to ガ.
void fillVoicedKana(WidthTables &t, const icu::Normalizer2 &nfd) {
  for (char16_t kana = 0x3040; kana < 0x3100; ++kana) {
    const icu::UnicodeString parts = rawDecomposition(nfd, kana);
    if (parts.length() != 2) continue;
    const char16_t base = parts.charAt(0);
    const char16_t mark = parts.charAt(1);
    if (mark != kCombiningVoicedMark && mark != kCombiningSemiVoicedMark) continue;
    if (t.narrow[base] != base) {
      t.narrow[kana] = t.narrow[base];
      t.narrowMark[kana] = t.narrow[mark];
    }
    if (codePageHolds(kana))
      (mark == kCombiningVoicedMark ? t.voiced : t.semiVoiced)[base - WidthTables::kKanaBlocks] = kana;
  }
}

// A unit that a save can write keeps its form where its other form could
// not be written.
void keepSavable(WidthTables &t) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (!codePageHolds(char16_t(u))) continue;
    if (!codePageHolds(t.wide[u])) t.wide[u] = char16_t(u);
    const char16_t mark = t.narrowMark[u];
    if (!codePageHolds(t.narrow[u]) || (mark && !codePageHolds(mark))) {
      t.narrow[u] = char16_t(u);
      t.narrowMark[u] = 0;
    }
  }
}

std::unique_ptr<WidthTables> buildTables() {
  auto tables = std::make_unique<WidthTables>();
  fillIdentity(tables->narrow);
  fillIdentity(tables->wide);
  tables->narrowMark.fill(0);
  tables->voiced.fill(0);
  tables->semiVoiced.fill(0);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    fillWidthForms(*tables, *nfkd);
    fillVoicedKana(*tables, *nfd);
    keepSavable(*tables);
  }
  return tables;
}

}  // namespace

const WidthTables &WidthTables::get() {
  static const std::unique_ptr<WidthTables> tables = buildTables();
  return *tables;
}

}  // namespace koromi::editing
