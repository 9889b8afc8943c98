#pragma once
// An account of TextCompare for the tests, apart from the search code: which
// kana and sound mark stand for which voiced kana (half-width or full-width
// kana, with the half-width, the spacing or the combining mark), taken from
// the canonical decompositions and the character names of the Unicode data,
// and the fold units a text shows under that rule.

#include "core/search/compare.h"
#include "core/search/fold.h"

#include <QString>
#include <QStringView>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace koromi::search::reference {

inline std::string charName(char16_t unit) {
  char name[128] = {};
  UErrorCode status = U_ZERO_ERROR;
  u_charName(unit, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  return name;
}

inline char16_t charNamed(const std::string &name) {
  UErrorCode status = U_ZERO_ERROR;
  const UChar32 c = u_charFromName(U_UNICODE_CHAR_NAME, name.c_str(), &status);
  return U_SUCCESS(status) && c <= 0xFFFF ? char16_t(c) : 0;
}

struct HalfwidthPair {
  char16_t kana;
  char16_t mark;
  char16_t composed;  // the kana they stand for, 0 for none
};

// Every half-width katakana letter with ﾞ and with ﾟ.
inline const std::vector<HalfwidthPair> &everyHalfwidthPair() {
  static const std::vector<HalfwidthPair> pairs = [] {
    const char16_t voiced = charNamed("HALFWIDTH KATAKANA VOICED SOUND MARK");
    const char16_t semiVoiced = charNamed("HALFWIDTH KATAKANA SEMI-VOICED SOUND MARK");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    // The canonical decompositions into a katakana and a combining mark.
    std::map<std::pair<char16_t, char16_t>, char16_t> composedOf;
    for (char16_t unit = 0x3000; unit < 0x3100; ++unit) {
      icu::UnicodeString parts;
      if (!nfd->getRawDecomposition(unit, parts) || parts.length() != 2) continue;
      const char16_t halfwidth = charNamed("HALFWIDTH " + charName(parts.charAt(0)));
      const std::string markName = charName(parts.charAt(1));
      const char16_t mark = markName == "COMBINING KATAKANA-HIRAGANA VOICED SOUND MARK" ? voiced
                            : markName == "COMBINING KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK"
                                ? semiVoiced
                                : 0;
      if (halfwidth && mark) composedOf[{halfwidth, mark}] = unit;
    }
    std::vector<HalfwidthPair> all;
    for (char16_t unit = 0xFF00; unit < 0xFFF0; ++unit) {
      if (charName(unit).rfind("HALFWIDTH KATAKANA LETTER ", 0) != 0) continue;
      for (char16_t mark : {voiced, semiVoiced}) {
        const auto found = composedOf.find({unit, mark});
        all.push_back({unit, mark, found == composedOf.end() ? char16_t(0) : found->second});
      }
    }
    return all;
  }();
  return pairs;
}

// The combining mark that a sound mark stands for, by its name; 0 for none.
inline char16_t combiningMarkOf(char16_t mark) {
  std::string name = charName(mark);
  if (name.rfind("HALFWIDTH ", 0) == 0) name = name.substr(10);
  if (name.rfind("COMBINING ", 0) == 0) name = name.substr(10);
  if (name == "KATAKANA-HIRAGANA VOICED SOUND MARK" || name == "KATAKANA VOICED SOUND MARK")
    return charNamed("COMBINING KATAKANA-HIRAGANA VOICED SOUND MARK");
  if (name == "KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK" || name == "KATAKANA SEMI-VOICED SOUND MARK")
    return charNamed("COMBINING KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK");
  return 0;
}

inline char16_t composedOf(char16_t kana, char16_t mark) {
  static const std::map<std::pair<char16_t, char16_t>, char16_t> composed = [] {
    std::map<std::pair<char16_t, char16_t>, char16_t> all;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    for (char16_t unit = 0x3000; unit < 0x3100; ++unit) {
      icu::UnicodeString parts;
      if (nfd->getRawDecomposition(unit, parts) && parts.length() == 2) all[{parts.charAt(0), parts.charAt(1)}] = unit;
    }
    return all;
  }();
  const char16_t combining = combiningMarkOf(mark);
  if (!combining) return 0;
  const std::string name = charName(kana);
  const char16_t fullwidth = name.rfind("HALFWIDTH KATAKANA LETTER ", 0) == 0 ? charNamed(name.substr(10)) : kana;
  const auto found = composed.find({fullwidth, combining});
  return found == composed.end() ? 0 : found->second;
}

struct Unit {
  char16_t fold;
  qsizetype start;
  qsizetype width;
};

// The fold units of a text: a pair that stands for a kana folds as that kana.
inline std::vector<Unit> unitsOf(QStringView text) {
  std::vector<Unit> units;
  for (qsizetype i = 0; i < text.size();) {
    const char16_t composed =
        i + 1 < text.size() ? composedOf(text[i].unicode(), text[i + 1].unicode()) : 0;
    const qsizetype width = composed ? 2 : 1;
    units.push_back({foldUnit(composed ? composed : text[i].unicode()), i, width});
    i += width;
  }
  return units;
}

inline std::u16string foldsOf(QStringView text) {
  std::u16string folds;
  for (const Unit &unit : unitsOf(text)) folds += unit.fold;
  return folds;
}

inline bool textEquals(QStringView a, QStringView b) { return foldsOf(a) == foldsOf(b); }

// The first run of whole fold units at or after start that equals search.
inline Match findInText(QStringView text, QStringView search, qsizetype start, CompareMode mode) {
  if (search.isEmpty()) return {};
  if (mode == BinaryCompare) {
    const qsizetype at = start - 1 <= text.size() ? text.indexOf(search, std::max<qsizetype>(0, start - 1)) : -1;
    return at >= 0 ? Match{at + 1, search.size()} : Match{};
  }
  const std::vector<Unit> units = unitsOf(text);
  const std::u16string wanted = foldsOf(search);
  for (size_t i = 0; i + wanted.size() <= units.size(); ++i) {
    if (units[i].start < start - 1) continue;
    size_t k = 0;
    while (k < wanted.size() && units[i + k].fold == wanted[k]) ++k;
    if (k < wanted.size()) continue;
    const Unit &last = units[i + k - 1];
    return {units[i].start + 1, last.start + last.width - units[i].start};
  }
  return {};
}

}  // namespace koromi::search::reference
