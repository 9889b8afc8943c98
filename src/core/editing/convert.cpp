#include "core/editing/convert.h"

#include "core/editing/codepage.h"
#include "core/editing/widthtables.h"

#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace koromi::editing {
namespace {

constexpr qsizetype kCaseChunk = qsizetype(1) << 24;

using UnitTable = std::array<char16_t, 0x10000>;

char16_t *unitsOf(QString &s) { return reinterpret_cast<char16_t *>(s.data()); }

QString mapEachUnit(QStringView text, const UnitTable &table) {
  QString out(text.size(), Qt::Uninitialized);
  std::transform(text.utf16(), text.utf16() + text.size(), unitsOf(out),
                 [&](char16_t unit) { return table[unit]; });
  return out;
}

// The sets of characters that conversions keep to: what CP932, EUC-JP or
// ISO-2022-JP holds, or every character.
enum class Held { Cp932, EucJp, Iso2022Jp, Every };
constexpr int kHeldCount = 4;

Held heldBy(TextForm form) {
  switch (form) {
    case TextForm::Cp932:
    case TextForm::Binary: return Held::Cp932;
    case TextForm::EucJp: return Held::EucJp;
    case TextForm::Iso2022Jp: return Held::Iso2022Jp;
    default: return Held::Every;
  }
}

TextForm formOf(Held held) {
  switch (held) {
    case Held::Cp932: return TextForm::Cp932;
    case Held::EucJp: return TextForm::EucJp;
    case Held::Iso2022Jp: return TextForm::Iso2022Jp;
    case Held::Every: break;
  }
  return TextForm::Utf8;
}

bool holds(Held held, char16_t unit) { return formHolds(formOf(held), unit); }

bool holdsAll(Held held, QStringView units) {
  return std::all_of(units.begin(), units.end(), [&](QChar c) { return holds(held, c.unicode()); });
}

// ICU takes 32-bit lengths, so a long text goes in pieces. A piece ends
// behind a line feed where it can: no case context reaches across a line end.
qsizetype caseChunkEnd(QStringView text, qsizetype from) {
  if (text.size() - from <= kCaseChunk) return text.size();
  const qsizetype limit = from + kCaseChunk;
  const qsizetype lineEnd = text.lastIndexOf(u'\n', limit - 1);
  if (lineEnd >= from) return lineEnd + 1;
  return QChar::isLowSurrogate(text[limit].unicode()) ? limit - 1 : limit;
}

using IcuCaseMap = int32_t (*)(const char *, uint32_t, const char16_t *, int32_t, char16_t *,
                               int32_t, icu::Edits *, UErrorCode &);

// Appends the piece as ICU case-maps it, its changes recorded in edits when
// given.
bool appendCaseMapped(QString &out, QStringView piece, IcuCaseMap map, icu::Edits *edits) {
  const qsizetype at = out.size();
  const auto run = [&](int32_t capacity, UErrorCode &status) {
    out.resize(at + capacity);
    if (edits) edits->reset();
    return map("ja", 0, piece.utf16(), int32_t(piece.size()), unitsOf(out) + at, capacity,
               edits, status);
  };
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = run(int32_t(piece.size()), status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {  // ß becomes SS: the piece grew
    status = U_ZERO_ERROR;
    length = run(length, status);
  }
  out.resize(at + (U_SUCCESS(status) ? length : 0));
  return U_SUCCESS(status);
}

using UnitFlags = std::array<bool, 0x10000>;

struct CaseMapping {
  IcuCaseMap map;
  Held held;
  // Units the form holds whose mapping, on its own or behind a letter (a
  // final Σ), gives one it does not.
  std::unique_ptr<UnitFlags> unsavable;
};

CaseMapping caseMapping(IcuCaseMap map, Held held) {
  CaseMapping mapping{map, held, std::make_unique<UnitFlags>()};
  mapping.unsavable->fill(false);
  if (held == Held::Every) return mapping;
  for (unsigned u = 0; u < 0x10000; ++u) {
    const char16_t unit = char16_t(u);
    bool &unsavable = (*mapping.unsavable)[u];
    if (!holds(held, unit) || !u_hasBinaryProperty(unit, UCHAR_CHANGES_WHEN_CASEMAPPED)) continue;
    for (const QString &context : {QString(QChar(unit)), QStringLiteral("A") + QChar(unit)}) {
      QString mapped;
      if (appendCaseMapped(mapped, context, map, nullptr) && !holdsAll(held, mapped)) unsavable = true;
    }
  }
  return mapping;
}

// Built for a form the first time a document of it is converted.
template <IcuCaseMap map>
const CaseMapping &caseMappingFor(Held held) {
  static std::array<std::once_flag, kHeldCount> once;
  static std::array<std::unique_ptr<CaseMapping>, kHeldCount> mappings;
  const auto k = size_t(held);
  std::call_once(once[k], [&] { mappings[k] = std::make_unique<CaseMapping>(caseMapping(map, held)); });
  return *mappings[k];
}

// The case-mapped piece, except that a change that would turn characters the
// code page holds into some it does not is left out: Å (U+212B) and a final
// Σ keep their form. ICU's record of its changes finds them in one pass.
bool appendSavablyCaseMapped(QString &out, QStringView piece, const CaseMapping &mapping) {
  const bool risky = std::any_of(piece.begin(), piece.end(),
                                 [&](QChar c) { return (*mapping.unsavable)[c.unicode()]; });
  if (!risky) return appendCaseMapped(out, piece, mapping.map, nullptr);
  QString mapped;
  icu::Edits edits;
  if (!appendCaseMapped(mapped, piece, mapping.map, &edits)) return false;
  UErrorCode status = U_ZERO_ERROR;
  for (icu::Edits::Iterator it = edits.getFineIterator(); it.next(status);) {
    const QStringView before = piece.sliced(it.sourceIndex(), it.oldLength());
    const QStringView after = QStringView(mapped).sliced(it.destinationIndex(), it.newLength());
    out += it.hasChange() && holdsAll(mapping.held, before) && !holdsAll(mapping.held, after) ? before : after;
  }
  return U_SUCCESS(status);
}

QString mapCase(QStringView text, const CaseMapping &mapping) {
  QString out;
  out.reserve(text.size());
  for (qsizetype from = 0; from < text.size();) {
    const qsizetype end = caseChunkEnd(text, from);
    if (!appendSavablyCaseMapped(out, text.sliced(from, end - from), mapping)) return text.toString();
    from = end;
  }
  return out;
}

bool isKatakanaWithHiragana(char16_t u) { return (u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE; }
bool isHiraganaWithKatakana(char16_t u) { return (u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E; }

// Katakana and hiragana sit 0x60 apart; where the form lacks ゔ, ゕ and ゖ
// (CP932, EUC-JP, ISO-2022-JP), ヴ, ヵ and ヶ keep their form.
std::unique_ptr<UnitTable> kanaTable(bool (*from)(char16_t), int shift, Held held) {
  auto table = std::make_unique<UnitTable>();
  for (unsigned u = 0; u < table->size(); ++u) {
    const char16_t unit = char16_t(u);
    const char16_t other = from(unit) ? char16_t(unit + shift) : unit;
    (*table)[u] = holds(held, other) || !holds(held, unit) ? other : unit;
  }
  return table;
}

template <bool (*from)(char16_t), int shift>
const UnitTable &kanaTableFor(Held held) {
  static std::array<std::once_flag, kHeldCount> once;
  static std::array<std::unique_ptr<UnitTable>, kHeldCount> tables;
  const auto k = size_t(held);
  std::call_once(once[k], [&] { tables[k] = kanaTable(from, shift, held); });
  return *tables[k];
}

bool isVoicedMark(char16_t u) {
  return u == kHalfwidthVoicedMark || u == kVoicedMark || u == kCombiningVoicedMark;
}
bool isSemiVoicedMark(char16_t u) {
  return u == kHalfwidthSemiVoicedMark || u == kSemiVoicedMark || u == kCombiningSemiVoicedMark;
}

// ゛ ゜ in their half-width, spacing and combining forms.
inline bool isSoundMark(char16_t u) {
  return unsigned(u - kCombiningVoicedMark) <= 3 || unsigned(u - kHalfwidthVoicedMark) <= 1;
}

// The kana with the sound mark composed, or 0.
char16_t composedKana(const WidthTables &t, char16_t kana, char16_t mark) {
  const unsigned k = unsigned(kana) - WidthTables::kKanaBlocks;
  if (k >= t.voiced.size()) return 0;
  if (isVoicedMark(mark)) return t.voiced[k];
  return isSemiVoicedMark(mark) ? t.semiVoiced[k] : 0;
}

}  // namespace

QString toLowerText(QStringView text, TextForm form) {
  return mapCase(text, caseMappingFor<icu::CaseMap::toLower>(heldBy(form)));
}

QString toUpperText(QStringView text, TextForm form) {
  return mapCase(text, caseMappingFor<icu::CaseMap::toUpper>(heldBy(form)));
}

QString toHiragana(QStringView text, TextForm form) {
  return mapEachUnit(text, kanaTableFor<isKatakanaWithHiragana, -0x60>(heldBy(form)));
}

QString toKatakana(QStringView text, TextForm form) {
  return mapEachUnit(text, kanaTableFor<isHiraganaWithKatakana, 0x60>(heldBy(form)));
}

QString toNarrow(QStringView text) {
  const WidthTables &t = WidthTables::get();
  const char16_t *in = text.utf16();
  const qsizetype marks = std::count_if(in, in + text.size(),
                                        [&](char16_t u) { return t.narrowMark[u] != 0; });
  QString out(text.size() + marks, Qt::Uninitialized);
  char16_t *o = unitsOf(out);
  for (qsizetype i = 0; i < text.size(); ++i) {
    *o++ = t.narrow[in[i]];
    if (const char16_t mark = t.narrowMark[in[i]]) *o++ = mark;
  }
  return out;
}

// A kana followed by a sound mark, in either width and either form of the
// mark, becomes the one full-width kana they stand for (ｶﾞ, カ゛ and
// か + U+3099 all do), where the code page holds it: the mark is composed
// into the kana already written.
QString toWide(QStringView text) {
  const WidthTables &t = WidthTables::get();
  const char16_t *in = text.utf16();
  QString out(text.size(), Qt::Uninitialized);
  char16_t *const begin = unitsOf(out);
  char16_t *o = begin;
  for (const char16_t *end = in + text.size(); in != end; ++in) {
    if (isSoundMark(*in) && o != begin) [[unlikely]] {
      if (const char16_t composed = composedKana(t, o[-1], *in)) {
        o[-1] = composed;
        continue;
      }
    }
    *o++ = t.wide[*in];
  }
  out.resize(o - begin);
  return out;
}

QString convertText(QStringView text, Conversion conversion, TextForm form) {
  switch (conversion) {
    case Conversion::Lower: return toLowerText(text, form);
    case Conversion::Upper: return toUpperText(text, form);
    case Conversion::Hiragana: return toHiragana(text, form);
    case Conversion::Katakana: return toKatakana(text, form);
    case Conversion::Narrow: return toNarrow(text);
    case Conversion::Wide: return toWide(text);
  }
  return text.toString();
}

}  // namespace koromi::editing
