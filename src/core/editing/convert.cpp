#include "editing/convert.h"

#include "editing/widthtables.h"

#include <unicode/ustring.h>

#include <algorithm>

namespace koromi::editing {
namespace {

constexpr qsizetype kCaseChunk = qsizetype(1) << 24;

char16_t *unitsOf(QString &s) { return reinterpret_cast<char16_t *>(s.data()); }

template <typename Map>
QString mapEachUnit(QStringView text, Map map) {
  QString out(text.size(), Qt::Uninitialized);
  std::transform(text.utf16(), text.utf16() + text.size(), unitsOf(out), map);
  return out;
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

using IcuCaseMap = int32_t (*)(UChar *, int32_t, const UChar *, int32_t, const char *,
                               UErrorCode *);

bool appendCaseMapped(QString &out, QStringView piece, IcuCaseMap map) {
  const qsizetype at = out.size();
  const auto run = [&](int32_t capacity, UErrorCode &status) {
    out.resize(at + capacity);
    return map(reinterpret_cast<UChar *>(unitsOf(out) + at), capacity,
               reinterpret_cast<const UChar *>(piece.utf16()), int32_t(piece.size()), "ja",
               &status);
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

// The Angstrom sign keeps its form: its small letter å has no code in the
// file's code page, so lower-casing it would cost the character on saving.
constexpr QChar kAngstromSign(0x212B);

QString mapCase(QStringView text, IcuCaseMap map, bool keepAngstromSign) {
  QString out;
  out.reserve(text.size());
  for (qsizetype from = 0; from < text.size();) {
    qsizetype end = caseChunkEnd(text, from);
    const qsizetype inChunk =
        keepAngstromSign ? text.sliced(from, end - from).indexOf(kAngstromSign) : -1;
    const qsizetype kept = inChunk >= 0 ? from + inChunk : -1;
    if (kept >= 0) end = kept;
    if (!appendCaseMapped(out, text.sliced(from, end - from), map)) return text.toString();
    from = end;
    if (from == kept) out += text[from++];
  }
  return out;
}

bool isHalfwidthKana(char16_t unit) { return unit >= 0xFF61 && unit <= 0xFF9D; }

}  // namespace

QString toLowerText(QStringView text) { return mapCase(text, u_strToLower, true); }

QString toUpperText(QStringView text) { return mapCase(text, u_strToUpper, false); }

QString toHiragana(QStringView text) {
  return mapEachUnit(text, [](char16_t u) -> char16_t {
    const bool katakana = (u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE;
    return katakana ? u - 0x60 : u;
  });
}

QString toKatakana(QStringView text) {
  return mapEachUnit(text, [](char16_t u) -> char16_t {
    const bool hiragana = (u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E;
    return hiragana ? u + 0x60 : u;
  });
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

QString toWide(QStringView text) {
  const WidthTables &t = WidthTables::get();
  const char16_t *in = text.utf16();
  const qsizetype n = text.size();
  QString out(n, Qt::Uninitialized);
  char16_t *const begin = unitsOf(out);
  char16_t *o = begin;
  for (qsizetype i = 0; i < n; ++i) {
    char16_t wide = t.wide[in[i]];
    // ｶﾞ is one full-width kana: the mark is composed into it.
    if (isHalfwidthKana(in[i]) && i + 1 < n && wide >= 0x30A0 && wide < 0x3100) {
      const char16_t next = in[i + 1];
      const char16_t composed = next == kHalfwidthVoicedMark       ? t.voiced[wide - 0x30A0]
                                : next == kHalfwidthSemiVoicedMark ? t.semiVoiced[wide - 0x30A0]
                                                                   : 0;
      if (composed) {
        wide = composed;
        ++i;
      }
    }
    *o++ = wide;
  }
  out.resize(o - begin);
  return out;
}

QString convertText(QStringView text, Conversion conversion) {
  switch (conversion) {
    case Conversion::Lower: return toLowerText(text);
    case Conversion::Upper: return toUpperText(text);
    case Conversion::Hiragana: return toHiragana(text);
    case Conversion::Katakana: return toKatakana(text);
    case Conversion::Narrow: return toNarrow(text);
    case Conversion::Wide: return toWide(text);
  }
  return text.toString();
}

}  // namespace koromi::editing
