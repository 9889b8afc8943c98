#include "core/document/textform.h"

#include "core/document/asciiblock.h"
#include "core/document/eucjp.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <memory>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace koromi::document {
namespace {

using cp932::kInvalidByteBase;

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf16BeBom[] = "\xFE\xFF";

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p, or 0 when none starts there.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
int sequenceLength(const uint8_t *p, const uint8_t *end) {
  const uint8_t b = *p;
  if (b < 0x80) return 1;
  int length;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (end - p < length || p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i)
    if (!isContinuation(p[i])) return 0;
  return length;
}

// The character of a three-byte sequence at p (which has room for it and
// starts with E0-EF) when
// it is a valid one, else 0: the common case of CJK text, without the
// general checks.
[[gnu::always_inline]] inline char16_t threeByteCharacter(const uint8_t *p) {
  if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
  const char16_t c = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
  return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? c : 0;
}

// Bytes [p, p + 8) are all ASCII.
[[gnu::always_inline]] inline bool asciiWord(const uint8_t *p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// How many bytes of a block, which starts at a character, are whole valid
// characters of ASCII and three-byte sequences (most Japanese text), told
// from the masks of its bytes' kinds; 0 when the block holds anything else
// (the leads E0 and ED, whose second byte has a narrower range, included).
inline int asciiAndThreeByteRun(uint64_t ascii, uint64_t continuation, uint64_t lead, uint64_t narrow, int width) {
  const uint64_t all = (uint64_t(1) << width) - 1;
  if ((ascii | continuation | lead) != all || narrow != 0) return 0;
  if ((((lead << 1) | (lead << 2)) & all) != continuation) return 0;
  // A sequence whose lead is one of the last two bytes ends past the block.
  if (lead >> (width - 1)) return width - 1;
  if (lead >> (width - 2)) return width - 2;
  return width;
}

#if defined(__x86_64__)
int asciiAndThreeByteRun16(const uint8_t *p) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i high2 = _mm_and_si128(block, _mm_set1_epi8(char(0xC0)));
  const __m128i high4 = _mm_and_si128(block, _mm_set1_epi8(char(0xF0)));
  const __m128i narrow =
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(char(0xE0))), _mm_cmpeq_epi8(block, _mm_set1_epi8(char(0xED))));
  return asciiAndThreeByteRun(~unsigned(_mm_movemask_epi8(block)) & 0xFFFF,
                              unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(high2, _mm_set1_epi8(char(0x80))))),
                              unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(high4, _mm_set1_epi8(char(0xE0))))),
                              unsigned(_mm_movemask_epi8(narrow)), 16);
}

__attribute__((target("avx2"))) int asciiAndThreeByteRun32(const uint8_t *p) {
  const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  const __m256i high2 = _mm256_and_si256(block, _mm256_set1_epi8(char(0xC0)));
  const __m256i high4 = _mm256_and_si256(block, _mm256_set1_epi8(char(0xF0)));
  const __m256i narrow = _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(char(0xE0))),
                                         _mm256_cmpeq_epi8(block, _mm256_set1_epi8(char(0xED))));
  return asciiAndThreeByteRun(~uint32_t(_mm256_movemask_epi8(block)),
                              uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high2, _mm256_set1_epi8(char(0x80))))),
                              uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high4, _mm256_set1_epi8(char(0xE0))))),
                              uint32_t(_mm256_movemask_epi8(narrow)), 32);
}

// The longest such run at p that one block tells, or 0.
int asciiAndThreeByteRunAt(const uint8_t *p, const uint8_t *end, bool avx2) {
  if (avx2 && end - p >= 32) return asciiAndThreeByteRun32(p);
  return end - p >= 16 ? asciiAndThreeByteRun16(p) : 0;
}
#else
int asciiAndThreeByteRunAt(const uint8_t *, const uint8_t *, bool) { return 0; }
#endif

char16_t *appendCodePoint(char16_t *o, char32_t c) {
  if (c < 0x10000) {
    *o++ = char16_t(c);
  } else {
    *o++ = char16_t(0xD7C0 + (c >> 10));
    *o++ = char16_t(0xDC00 | (c & 0x3FF));
  }
  return o;
}

char32_t codePointOf(const uint8_t *p, int length) {
  static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = p[0] & kLeadMask[length];
  for (int i = 1; i < length; ++i) c = c << 6 | (p[i] & 0x3F);
  return c;
}

}  // namespace

QStringView lineBreakText(LineBreak lineBreak) {
  return lineBreak == LineBreak::Lf ? QStringView(u"\n") : QStringView(u"\r\n");
}

QString textFormName(TextForm form) {
  switch (form) {
    case TextForm::Cp932: return QStringLiteral("Shift-JIS");
    case TextForm::Utf8: return QStringLiteral("UTF-8");
    case TextForm::Utf8Bom: return QStringLiteral("UTF-8 (BOM付き)");
    case TextForm::Utf16Le: return QStringLiteral("UTF-16 LE");
    case TextForm::Utf16Be: return QStringLiteral("UTF-16 BE");
    case TextForm::Utf32Le: return QStringLiteral("UTF-32 LE");
    case TextForm::Utf32Be: return QStringLiteral("UTF-32 BE");
    case TextForm::EucJp: return QStringLiteral("EUC-JP");
    case TextForm::Iso2022Jp: return QStringLiteral("ISO-2022-JP");
    case TextForm::Binary: break;
  }
  return QStringLiteral("バイナリ");
}

QString formatName(FileFormat format) {
  if (format.form == TextForm::Binary) return textFormName(format.form);
  return textFormName(format.form) +
         (format.lineBreak == LineBreak::Lf ? QStringLiteral("・LF") : QStringLiteral("・CR+LF"));
}

QByteArrayView byteOrderMark(TextForm form) {
  switch (form) {
    case TextForm::Utf8Bom: return QByteArrayView(kUtf8Bom, 3);
    case TextForm::Utf16Le: return QByteArrayView(kUtf16LeBom, 2);
    case TextForm::Utf16Be: return QByteArrayView(kUtf16BeBom, 2);
    case TextForm::Utf32Le: return QByteArrayView("\xFF\xFE\0\0", 4);
    case TextForm::Utf32Be: return QByteArrayView("\0\0\xFE\xFF", 4);
    default: return {};
  }
}

qsizetype firstInvalidUnit(QStringView text) {
  const char16_t *t = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i)
    if (t[i] >= cp932::kInvalidByteBase && t[i] <= cp932::kInvalidByteBase + 0xFF &&
        !(i > 0 && QChar::isHighSurrogate(t[i - 1])))  // a pair's second half is no byte
      return i;
  return -1;
}

bool isValidUtf8(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const uint8_t *const end = p + bytes.size();
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  constexpr bool avx2 = false;
#endif
  while (p < end) {
    if (const int run = asciiAndThreeByteRunAt(p, end, avx2)) {
      p += run;
      continue;
    }
    if ((*p & 0xF0) == 0xE0 && end - p >= 3 && threeByteCharacter(p)) {
      p += 3;
      continue;
    }
    if (end - p >= 8 && asciiWord(p)) {
      p += 8;
      continue;
    }
    const int length = sequenceLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

namespace {

// Whether the EUC-JP reader reads these bytes as one character.
bool eucJpReadsAsOne(QByteArrayView bytes, QString &decoded) {
  decoded.resize(0);
  eucjp::decodeAppend(bytes.data(), bytes.size(), decoded);
  return decoded.size() == 1 && !(decoded[0].unicode() >= kInvalidByteBase + 0x80 &&
                                  decoded[0].unicode() <= kInvalidByteBase + 0xFF);
}

// The valid two-byte sequences (lead << 8 | trail) and, after 8F, the valid
// pairs of a three-byte one.
struct EucJpSequences {
  std::bitset<0x10000> pairs;
  std::bitset<0x10000> afterSupplement;
};

std::unique_ptr<EucJpSequences> learnEucJpSequences() {
  auto sequences = std::make_unique<EucJpSequences>();
  QString decoded;
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0x80; trail < 0x100; ++trail) {
      const char pair[2] = {char(lead), char(trail)};
      sequences->pairs[size_t(lead << 8 | trail)] = eucJpReadsAsOne(QByteArrayView(pair, 2), decoded);
      const char triple[3] = {'\x8F', char(lead), char(trail)};
      sequences->afterSupplement[size_t(lead << 8 | trail)] = eucJpReadsAsOne(QByteArrayView(triple, 3), decoded);
    }
  }
  return sequences;
}

}  // namespace

bool isValidEucJp(QByteArrayView bytes) {
  static const std::unique_ptr<EucJpSequences> known = learnEucJpSequences();
  const std::bitset<0x10000> &pairs = known->pairs, &afterSupplement = known->afterSupplement;
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const uint8_t *const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      while (end - p >= 8 && asciiWord(p)) p += 8;
    } else if (end - p >= 2 && pairs[size_t(p[0] << 8 | p[1])]) {
      p += 2;
    } else if (p[0] == 0x8F && end - p >= 3 && afterSupplement[size_t(p[1] << 8 | p[2])]) {
      p += 3;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

constexpr char kUtf32LeBom[] = "\xFF\xFE\0\0";
constexpr char kUtf32BeBom[] = "\0\0\xFE\xFF";

// A reading with this many invalid bytes is no form the file is in.
constexpr qint64 kOutInvalid = 64;
// Nor is one whose score trails another's by this much.
constexpr qint64 kBeatenBy = qint64(1) << 16;
// Enough multibyte characters for any decision that counts them.
constexpr qint64 kEnoughMultibyte = 4 * kOutInvalid;
// Stretches are weighed in pieces of about this size.
constexpr qsizetype kPiece = qsizetype(1) << 16;
// The unfinished stretch is weighed anyway once it is this long.
constexpr qsizetype kLongestStretch = qsizetype(1) << 20;

// Control bytes that text does not hold: not TAB, LF, VT, FF, CR, ESC, nor
// BS (formatted manual pages overstrike with it).
constexpr std::array<bool, 256> controlBytes() {
  std::array<bool, 256> control{};
  for (int b = 1; b < 0x20; ++b) control[size_t(b)] = true;
  for (int b : {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1B}) control[size_t(b)] = false;
  control[0x7F] = true;
  return control;
}
constexpr std::array<bool, 256> kControl = controlBytes();

qint64 countControls(QByteArrayView chunk) {
  qint64 count = 0;
  const char *p = chunk.data();
  qsizetype n = chunk.size();
#if defined(__x86_64__)
  // 16 bytes at a time: those below 0x20 but the allowed ones, and DEL.
  const __m128i below = _mm_set1_epi8(0x1F);
  for (; n >= 16; n -= 16, p += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(b, below), b);
    const __m128i del = _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F));
    if (_mm_movemask_epi8(_mm_or_si128(low, del)) == 0) continue;
    // TAB LF VT FF CR are 09-0D; BS and ESC are allowed too
    const __m128i format = _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(b, _mm_set1_epi8(0x08)), _mm_set1_epi8(0x05)),
                                          _mm_sub_epi8(b, _mm_set1_epi8(0x08)));
    const __m128i escape = _mm_cmpeq_epi8(b, _mm_set1_epi8(0x1B));
    const __m128i control = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(format, escape), low), del);
    // a control is FF, its low bit 1: the sum of those bits counts them
    // (no popcount instruction on every x86-64)
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(control, _mm_set1_epi8(1)), _mm_setzero_si128());
    count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; n > 0; --n, ++p) count += kControl[uint8_t(*p)];
  return count;
}

qsizetype firstHighByte(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i + 8 <= n && asciiWord(p + i)) i += 8;
  for (; i < n; ++i)
    if (p[i] >= 0x80) return i;
  return -1;
}

// Every reading starts afresh behind a byte below 0x40: it is ASCII in each
// form and never the second byte of a CP932 character.
bool isCut(char b) { return uint8_t(b) < 0x40; }

enum class Kind : uint8_t {
  Ascii, AsciiLetter, Kana, Symbol, Kanji1, Kanji2, KanjiRare, HalfKana, HalfPunct, Latin, Greek,
  Cyrillic, Neutral, Invalid, Other
};

Kind kindOf(char16_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? Kind::AsciiLetter : Kind::Ascii;
  if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309E) || (c >= 0x30A1 && c <= 0x30FA) ||
      (c >= 0x30FC && c <= 0x30FE))
    return Kind::Kana;
  if (c >= 0x4E00 && c <= 0x9FFF) {
    const quint16 code = cp932::codeOf(c);
    if (code >= 0x889F && code <= 0x9872) return Kind::Kanji1;
    if (code >= 0x989F && code <= 0xEAA4) return Kind::Kanji2;
    return Kind::KanjiRare;
  }
  if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF5E) || (c >= 0x2010 && c <= 0x205E) ||
      (c >= 0xFFE0 && c <= 0xFFE6))
    return Kind::Symbol;
  if (c >= 0xFF66 && c <= 0xFF9F) return Kind::HalfKana;
  if (c >= 0xFF61 && c <= 0xFF65) return Kind::HalfPunct;
  if (c >= 0x00C0 && c <= 0x024F && c != 0xD7 && c != 0xF7) return Kind::Latin;
  if (c >= 0x0370 && c <= 0x03FF) return Kind::Greek;
  if (c >= 0x0400 && c <= 0x04FF) return Kind::Cyrillic;
  if (c >= 0xDC00 && c <= 0xDFFF) return Kind::Invalid;
  if ((c >= 0x00A0 && c <= 0x00BF) || c == 0xD7 || c == 0xF7 || (c >= 0x2100 && c <= 0x27BF) ||
      (c >= 0x3200 && c <= 0x33FF) || (c >= 0xAC00 && c <= 0xD7A3))
    return Kind::Neutral;
  return Kind::Other;
}

bool isLetterOf(Kind script, Kind k) {
  return k == script || (script == Kind::Latin && k == Kind::AsciiLetter);
}

// How much a character looks like Japanese or Western text beside its
// neighbours: kana and common kanji are good, rare kanji and lone
// half-width kana (what other forms' bytes read as in CP932) are not, an
// accented or Greek or Cyrillic letter is good inside a word of its script
// and poor alone.
int scoreOf(Kind k, Kind before, Kind after) {
  switch (k) {
    case Kind::Ascii:
    case Kind::AsciiLetter:
    case Kind::HalfPunct:
    case Kind::Neutral: return 0;
    case Kind::Kana: return 2;
    case Kind::Symbol:
    case Kind::Kanji1: return 1;
    case Kind::Kanji2: return -1;
    case Kind::KanjiRare: return -2;
    case Kind::HalfKana:
      if (before == Kind::AsciiLetter || after == Kind::AsciiLetter) return -1;
      return before == Kind::HalfKana || after == Kind::HalfKana ? 1 : -1;
    case Kind::Latin:
    case Kind::Greek:
    case Kind::Cyrillic: return isLetterOf(k, before) || isLetterOf(k, after) ? 2 : -1;
    case Kind::Invalid: return -4;
    case Kind::Other: return -1;
  }
  return 0;
}

// Tallies a decoded stretch; it begins and ends with characters that no
// neighbour outside it changes (bytes below 0x40).
// Whether the unit at i stands for a byte its reading kept (U+DC00 + byte):
// the second half of a surrogate pair is part of a character instead.
bool isKeptByte(const char16_t *t, qsizetype i) {
  return QChar::isLowSurrogate(t[i]) && !(i > 0 && QChar::isHighSurrogate(t[i - 1]));
}

Kind kindAt(const char16_t *t, qsizetype i) {
  return QChar::isLowSurrogate(t[i]) && !isKeptByte(t, i) ? Kind::Other : kindOf(t[i]);
}

void tally(QStringView text, TextFormDetector::Reading &reading, bool scored) {
  const char16_t *t = text.utf16();
  const qsizetype n = text.size();
  if (!scored) {
    for (qsizetype i = 0; i < n; ++i) reading.invalid += isKeptByte(t, i);
    return;
  }
  Kind before = Kind::Ascii;
  Kind current = n > 0 ? kindAt(t, 0) : Kind::Ascii;
  for (qsizetype i = 0; i < n; ++i) {
    const Kind after = i + 1 < n ? kindAt(t, i + 1) : Kind::Ascii;
    if (current == Kind::Invalid) ++reading.invalid;
    if (current != Kind::Ascii && current != Kind::AsciiLetter) reading.score += scoreOf(current, before, after);
    before = current;
    current = after;
  }
}

qint64 countLeadBytes(QByteArrayView bytes) {
  qint64 count = 0;
  for (const char b : bytes) count += uint8_t(b) >= 0xC0;
  return count;
}

// Where the last character that the next chunk may still go on begins: at
// the last byte of the last four that is no continuation byte. Where all
// four are, the decoding starts afresh behind them (no character is longer).
qsizetype lastCharacterStart(QByteArrayView bytes) {
  const qsizetype from = std::max<qsizetype>(0, bytes.size() - 4);
  for (qsizetype i = bytes.size() - 1; i >= from; --i)
    if (!isContinuation(uint8_t(bytes[i]))) return i;
  return bytes.size() >= 4 ? bytes.size() : 0;
}

// Chunks shorter than this are gathered before they are checked.
constexpr qsizetype kSmallChunk = 64;

// What one pass over bytes that begin and end at characters tells.
struct Utf8Pass {
  bool valid = true;   // no invalid byte
  bool nul = false;
  qint64 controls = 0;
  qint64 leads = 0;    // bytes C0-FF, counted only where valid and asked for
};

void countControlsAndNul(QByteArrayView bytes, Utf8Pass &pass) {
  pass.nul = std::memchr(bytes.data(), '\0', size_t(bytes.size())) != nullptr;
  pass.controls = countControls(bytes);
}

Utf8Pass checkUtf8Plain(QByteArrayView bytes, bool countLeads) {
  Utf8Pass pass;
  pass.valid = isValidUtf8(bytes);
  countControlsAndNul(bytes, pass);
  if (pass.valid && countLeads) pass.leads = countLeadBytes(bytes);
  return pass;
}

#if defined(__x86_64__)
// The validation of "Validating UTF-8 In Less Than One Instruction Per Byte"
// (Keiser, Lemire): three table looks classify each pair of bytes, and the
// bytes two and three behind a lead must be continuation bytes.
constexpr uint8_t kTooShort = 1 << 0, kTooLong = 1 << 1, kOverlong3 = 1 << 2, kTooLarge = 1 << 3,
                  kSurrogate = 1 << 4, kOverlong2 = 1 << 5, kTooLarge1000 = 1 << 6, kOverlong4 = 1 << 6,
                  kTwoConts = 1 << 7, kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) __m256i table16(std::array<uint8_t, 16> t) {
  return _mm256_setr_epi8(char(t[0]), char(t[1]), char(t[2]), char(t[3]), char(t[4]), char(t[5]), char(t[6]),
                          char(t[7]), char(t[8]), char(t[9]), char(t[10]), char(t[11]), char(t[12]), char(t[13]),
                          char(t[14]), char(t[15]), char(t[0]), char(t[1]), char(t[2]), char(t[3]), char(t[4]),
                          char(t[5]), char(t[6]), char(t[7]), char(t[8]), char(t[9]), char(t[10]), char(t[11]),
                          char(t[12]), char(t[13]), char(t[14]), char(t[15]));
}

__attribute__((target("avx2,popcnt"))) Utf8Pass checkUtf8Avx2(QByteArrayView bytes, bool countLeads) {
  constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
  const __m256i byte1High = table16({kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                                     kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                                     kTooShort | kOverlong3 | kSurrogate,
                                     kTooShort | kTooLarge | kTooLarge1000 | kOverlong4});
  const __m256i byte1Low = table16({kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                                    kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                                    kLarge | kSurrogate, kLarge, kLarge});
  constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
  const __m256i byte2High = table16({kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                                     kTooShort, kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
                                     kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
                                     kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort});
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  // Bytes that are controls or NULs, by their two halves: 00-07, 0E-1A,
  // 1C-1F and 7F (bit 1 for 0_, 2 for 1_, 4 for 7_).
  const __m256i oddHigh = table16({1, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
  const __m256i oddLow = table16({3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 0, 2, 2, 3, 7});
  const __m256i incompleteAbove = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xEF),
                                                   char(0xDF), char(0xBF));
  Utf8Pass pass;
  __m256i previous = _mm256_setzero_si256(), error = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype n = bytes.size(), whole = n / 32 * 32;
  alignas(32) uint8_t last[32];
  std::memset(last, ' ', sizeof last);  // spaces: no control, no NUL, no character cut
  std::memcpy(last, p + whole, size_t(n - whole));
  // The whole blocks, then the rest padded to a block.
  for (const auto &[from, size] : {std::pair{p, whole}, std::pair{static_cast<const uint8_t *>(last),
                                                                  n > whole ? qsizetype(32) : qsizetype(0)}}) {
    for (qsizetype i = 0; i < size; i += 32) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
      const __m256i high = _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble);
      odd = _mm256_or_si256(odd, _mm256_and_si256(_mm256_shuffle_epi8(oddHigh, high),
                                                  _mm256_shuffle_epi8(oddLow, _mm256_and_si256(b, nibble))));
      if (_mm256_movemask_epi8(b) == 0) {
        // a character left unfinished by the block before ends here
        error = _mm256_or_si256(error, _mm256_subs_epu8(previous, incompleteAbove));
        previous = b;
        continue;
      }
      const __m256i joined = _mm256_permute2x128_si256(previous, b, 0x21);
      const __m256i prev1 = _mm256_alignr_epi8(b, joined, 15);
      const __m256i prev2 = _mm256_alignr_epi8(b, joined, 14);
      const __m256i prev3 = _mm256_alignr_epi8(b, joined, 13);
      const __m256i special = _mm256_and_si256(
          _mm256_and_si256(_mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                           _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, nibble))),
          _mm256_shuffle_epi8(byte2High, high));
      const __m256i mustContinue = _mm256_and_si256(
          _mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80))),
                          _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)))),
          _mm256_set1_epi8(char(0x80)));
      error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
      if (countLeads) {
        const __m256i lead = _mm256_cmpeq_epi8(_mm256_max_epu8(b, _mm256_set1_epi8(char(0xC0))), b);
        pass.leads += __builtin_popcount(uint32_t(_mm256_movemask_epi8(lead)));
      }
      previous = b;
    }
  }
  error = _mm256_or_si256(error, _mm256_subs_epu8(previous, incompleteAbove));
  pass.valid = _mm256_testz_si256(error, error) != 0;
  if (!pass.valid) pass.leads = 0;
  // Text seldom holds a control: only then are they counted.
  if (!_mm256_testz_si256(odd, odd)) countControlsAndNul(bytes, pass);
  return pass;
}

Utf8Pass checkUtf8(QByteArrayView bytes, bool countLeads) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return avx2 ? checkUtf8Avx2(bytes, countLeads) : checkUtf8Plain(bytes, countLeads);
}
#else
Utf8Pass checkUtf8(QByteArrayView bytes, bool countLeads) { return checkUtf8Plain(bytes, countLeads); }
#endif

}  // namespace

bool isControlFreeUtf8(QByteArrayView bytes) {
  const Utf8Pass pass = checkUtf8(bytes, false);
  return pass.valid && !pass.nul && pass.controls == 0;
}

namespace {

// A piece of at most about kPiece bytes that ends behind a cut, or all.
qsizetype pieceEnd(QByteArrayView bytes) {
  if (bytes.size() <= 2 * kPiece) return bytes.size();
  const auto *cut = std::find_if(bytes.begin() + kPiece, bytes.end(), isCut);
  return cut == bytes.end() ? bytes.size() : cut - bytes.begin() + 1;
}

}  // namespace

bool TextFormDetector::Reading::out() const { return invalid >= kOutInvalid || beaten; }

TextFormDetector::TextFormDetector(Cp932Count cp932Count) : cp932Count_(cp932Count) {}

void TextFormDetector::feed(QByteArrayView chunk) {
  if (chunk.isEmpty()) return;
  if (start_.size() < 4) start_ += chunk.first(std::min<qsizetype>(4 - start_.size(), chunk.size()));
  size_ += chunk.size();
  if (onlyUtf8Left()) return feedOnlyUtf8(chunk);
  if (!sawNul_ && std::memchr(chunk.data(), '\0', size_t(chunk.size()))) sawNul_ = true;
  controls_ += countControls(chunk);
  const bool high = firstHighByte(chunk) >= 0;
  if (!sawHigh_ && !high &&
      (iso_.mode != 0 || iso_.escapeLength > 0 || iso_.emptyDesignation >= 0 ||
       std::memchr(chunk.data(), 0x1B, size_t(chunk.size())))) {
    scratch_.resize(0);
    iso2022jp::decodeAppend(chunk, scratch_, iso_);
  }
  sawHigh_ = sawHigh_ || high;
  // The stretch left from the chunk before ends at this chunk's first cut.
  qsizetype from = 0;
  if (!pending_.isEmpty()) {
    const char *cut = std::find_if(chunk.begin(), chunk.end(), isCut);
    if (cut == chunk.end()) {
      pending_ += chunk;
      if (pending_.size() >= kLongestStretch) weigh(pending_), pending_.clear();
      return;
    }
    from = cut - chunk.begin() + 1;
    pending_ += chunk.first(from);
    weigh(pending_);
    pending_.clear();
  }
  qsizetype last = chunk.size() - 1;
  while (last >= from && !isCut(chunk[last])) --last;
  if (last >= from) weighInPieces(chunk.sliced(from, last + 1 - from));
  pending_ = chunk.sliced(last + 1).toByteArray();
  if (pending_.size() >= kLongestStretch) weigh(pending_), pending_.clear();
}

void TextFormDetector::weighInPieces(QByteArrayView stretches) {
  while (!stretches.isEmpty()) {
    const qsizetype end = pieceEnd(stretches);
    weigh(stretches.first(end));
    stretches = stretches.sliced(end);
  }
}

// A reading far behind the best one is out of the running for good.
void TextFormDetector::settle() {
  Reading *readings[] = {&utf8_, &cp932_, &eucJp_};
  qint64 best = std::numeric_limits<qint64>::min();
  for (const Reading *r : readings)
    if (!r->out()) best = std::max(best, r->score);
  for (Reading *r : readings)
    if (!r->out() && r->score < best - kBeatenBy) r->beaten = true;
}

// Each reading that can still be the file's form counts its invalid bytes;
// the scores are kept only while another reading is still in the running.
void TextFormDetector::weigh(QByteArrayView stretch) {
  if (firstHighByte(stretch) < 0) return;
  const bool utf8In = !utf8_.out(), cp932In = !cp932_.out(), eucIn = !eucJp_.out();
  if (utf8In) {
    const bool scored = cp932In || eucIn;
    weighUtf8(stretch, !scored && isValidUtf8(stretch), scored);
  }
  if (cp932In) {
    const bool scored = utf8In || eucIn;
    if (!scored && cp932Count_ == Cp932Count::WhenDeciding) {
      cp932Uncounted_ = true;
    } else if (scored || cp932::firstInvalidByte(stretch) >= 0) {
      scratch_.resize(0);
      cp932::decodeAppend(stretch.data(), stretch.size(), scratch_);
      tally(scratch_, cp932_, scored);
    }
  }
  if (eucIn) {
    const bool scored = utf8In || cp932In;
    if (scored || !isValidEucJp(stretch)) {
      scratch_.resize(0);
      eucjp::decodeAppend(stretch.data(), stretch.size(), scratch_);
      tally(scratch_, eucJp_, scored);
    }
  }
  settle();
}

// The UTF-8 reading of a stretch that begins and ends at characters of the
// whole file's decoding; `valid` when it is known to hold no invalid byte.
void TextFormDetector::weighUtf8(QByteArrayView stretch, bool valid, bool scored) {
  if (valid && !scored) {
    if (utf8_.multibyte < kEnoughMultibyte) utf8_.multibyte += countLeadBytes(stretch);
    return;
  }
  scratch_.resize(0);
  decodeUtf8Append(stretch.data(), stretch.size(), scratch_);
  utf8_.multibyte += countLeadBytes(stretch);
  tally(scratch_, utf8_, scored);
  // a kept lead byte is no character of its own
  const auto *t = reinterpret_cast<const char16_t *>(scratch_.utf16());
  for (qsizetype i = 0; i < scratch_.size(); ++i)
    if (t[i] >= 0xDCC0 && t[i] <= 0xDCFF && isKeptByte(t, i)) --utf8_.multibyte;
}

// With the other readings out for good, nothing but UTF-8's invalid bytes
// and its count of characters (up to kEnoughMultibyte) is left to weigh, and
// both add up over any pieces that begin at characters of the decoding.
bool TextFormDetector::onlyUtf8Left() const {
  return sawHigh_ && cp932_.out() && eucJp_.out() && !utf8_.out();
}

bool TextFormDetector::readsAsUtf8Alone() const { return onlyUtf8Left() && eucJp_.invalid >= kOutInvalid; }

void TextFormDetector::feedOnlyUtf8(QByteArrayView chunk) {
  const qsizetype n = chunk.size();
  if (n < kSmallChunk) {
    pending_ += chunk;
    for (const char b : chunk) controls_ += kControl[uint8_t(b)], sawNul_ = sawNul_ || b == '\0';
    const qsizetype keep = lastCharacterStart(pending_);
    weighUtf8(QByteArrayView(pending_).first(keep), isValidUtf8(QByteArrayView(pending_).first(keep)), false);
    pending_.remove(0, keep);
    return;
  }
  // The first character start of the chunk ends what was pending (the
  // continuation bytes before it are neither controls nor NULs); the body
  // then runs to the last character start.
  qsizetype head = 0;
  while (head < 4 && isContinuation(uint8_t(chunk[head]))) ++head;
  const qsizetype tail = (n - 4) + lastCharacterStart(chunk.last(4));
  for (const char b : chunk.sliced(tail)) controls_ += kControl[uint8_t(b)], sawNul_ = sawNul_ || b == '\0';
  pending_ += chunk.first(head);
  weighUtf8(pending_, isValidUtf8(pending_), false);
  const QByteArrayView body = chunk.sliced(head, tail - head);
  const Utf8Pass pass = checkUtf8(body, utf8_.multibyte < kEnoughMultibyte);
  controls_ += pass.controls;
  sawNul_ = sawNul_ || pass.nul;
  if (!pass.valid) weighUtf8(body, false, false);
  else if (utf8_.multibyte < kEnoughMultibyte) utf8_.multibyte += pass.leads;
  pending_ = chunk.sliced(tail).toByteArray();
}

TextForm TextFormDetector::finish() const {
  const std::optional<TextForm> form = finishIfCounted();
  Q_ASSERT(form);  // a detector that counts always has an answer
  return form.value_or(TextForm::Cp932);
}

std::optional<TextForm> TextFormDetector::finishIfCounted() const {
  TextFormDetector rest = *this;
  if (!rest.pending_.isEmpty()) rest.weigh(rest.pending_);
  if (!rest.sawHigh_) iso2022jp::finish(rest.scratch_, rest.iso_);
  return rest.decide();
}

std::optional<TextForm> TextFormDetector::decide() const {
  if (start_.startsWith(QByteArrayView(kUtf8Bom, 3))) return TextForm::Utf8Bom;
  // FF FE 00 00 is never UTF-16: a text that starts with U+0000 is no text.
  if (start_.startsWith(QByteArrayView(kUtf32LeBom, 4))) return size_ % 4 == 0 ? TextForm::Utf32Le : TextForm::Binary;
  if (size_ % 4 == 0 && start_.startsWith(QByteArrayView(kUtf32BeBom, 4))) return TextForm::Utf32Be;
  if (size_ % 2 == 0) {
    if (start_.startsWith(QByteArrayView(kUtf16LeBom, 2))) return TextForm::Utf16Le;
    if (start_.startsWith(QByteArrayView(kUtf16BeBom, 2))) return TextForm::Utf16Be;
  }
  if (sawNul_) return TextForm::Binary;
  // Many control bytes, and no form that reads the rest well.
  const auto poor = [&](const Reading &r) { return r.invalid >= kOutInvalid || r.invalid * 32 > size_; };
  if (controls_ * 8 > size_) return TextForm::Binary;
  if (controls_ * 32 > size_ && poor(utf8_) && poor(eucJp_)) {
    if (cp932Uncounted_) return std::nullopt;
    if (poor(cp932_)) return TextForm::Binary;
  }
  if (!sawHigh_)
    return iso_.designated && iso_.canonical && !iso_.invalid ? TextForm::Iso2022Jp : TextForm::Cp932;
  const qint64 none = std::numeric_limits<qint64>::min();
  const qint64 cp932 = cp932_.out() ? none : cp932_.score;
  const qint64 eucJp = eucJp_.out() ? none : eucJp_.score;
  const qint64 other = std::max(cp932, eucJp);
  const bool utf8Valid = !utf8_.out() && utf8_.invalid == 0 && utf8_.multibyte > 0;
  const bool utf8AllButFew = !utf8_.out() && utf8_.invalid > 0 && utf8_.invalid * 4 <= std::min(utf8_.multibyte, kEnoughMultibyte);
  if ((utf8Valid && utf8_.score >= other) || (utf8AllButFew && utf8_.score > other)) return TextForm::Utf8;
  if (eucJp != none && eucJp > cp932) return TextForm::EucJp;
  return TextForm::Cp932;
}

TextForm detectTextForm(QByteArrayView bytes) {
  TextFormDetector detector(TextFormDetector::Cp932Count::WhenDeciding);
  detector.feed(bytes);
  if (const std::optional<TextForm> form = detector.finishIfCounted()) return *form;
  return detectCountingCp932(bytes);
}

TextForm detectCountingCp932(QByteArrayView bytes) {
  TextFormDetector counting;
  counting.feed(bytes);
  return counting.finish();
}

bool decodeUtf8Append(const char *data, qsizetype size, QString &out, bool stopAtInvalid) {
  if (size <= 0) return true;
  const qsizetype start = out.size();
  out.resize(start + size);  // never more units than bytes
  char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
  char16_t *o = begin + start;
  cp932::preferHugePages(o, size_t(size) * sizeof(char16_t));
  const auto *p = reinterpret_cast<const uint8_t *>(data);
  const uint8_t *const end = p + size;
  while (p < end) {
    if ((*p & 0xF0) == 0xE0 && end - p >= 3) {
      if (const char16_t c = threeByteCharacter(p)) {
        *o++ = c;
        p += 3;
        continue;
      }
    }
    if (*p < 0x80 && end - p >= 16) {
      ascii::copyAsciiBlock(p, o);  // room: o never runs ahead of p
      continue;
    }
    const int length = sequenceLength(p, end);
    if (length == 1) {
      *o++ = *p++;
    } else if (length == 0) {
      if (stopAtInvalid) {
        out.resize(o - begin);
        return false;
      }
      *o++ = char16_t(kInvalidByteBase + *p++);  // the next byte starts afresh
    } else {
      o = appendCodePoint(o, codePointOf(p, length));
      p += length;
    }
  }
  out.resize(o - begin);
  return true;
}

cp932::EncodeResult encodeUtf8(QStringView text) {
  cp932::EncodeResult result;
  result.bytes.resize(3 * text.size());  // never more than three bytes a unit
  auto *const begin = reinterpret_cast<uint8_t *>(result.bytes.data());
  uint8_t *o = begin;
  cp932::preferHugePages(begin, size_t(result.bytes.size()));
  std::vector<cp932::KeptByte> escapedLeads;  // kept bytes that could start a sequence
  const char16_t *const textBegin = text.utf16();
  const char16_t *const end = textBegin + text.size();
  for (const char16_t *s = textBegin; s < end; ++s) {
    const char16_t c = *s;
    if (c < 0x80) {
      if (end - s < 16) {
        *o++ = uint8_t(c);
        continue;
      }
      document::ascii::copyAsciiBlock(s, o);  // room: three bytes are reserved per unit
      --s;
    } else if (c >= 0x800 && !QChar::isSurrogate(c)) {  // most of Japanese text
      *o++ = uint8_t(0xE0 | c >> 12);
      *o++ = uint8_t(0x80 | (c >> 6 & 0x3F));
      *o++ = uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x800) {
      *o++ = uint8_t(0xC0 | c >> 6);
      *o++ = uint8_t(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && end - s >= 2 && QChar::isLowSurrogate(s[1])) {
      const char32_t code = QChar::surrogateToUcs4(c, s[1]);
      *o++ = uint8_t(0xF0 | code >> 18);
      *o++ = uint8_t(0x80 | (code >> 12 & 0x3F));
      *o++ = uint8_t(0x80 | (code >> 6 & 0x3F));
      *o++ = uint8_t(0x80 | (code & 0x3F));
      ++s;
    } else if (c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF) {
      if (c >= kInvalidByteBase + 0xC2) escapedLeads.push_back({s - textBegin, o - begin});
      *o++ = uint8_t(c - kInvalidByteBase);
    } else if (QChar::isSurrogate(c)) {
      if (result.unmappableCount++ == 0) {
        result.firstUnmappablePos = s - textBegin;
        result.firstUnmappable = c;
      }
      *o++ = '?';
    }
  }
  // A kept byte that now starts a valid sequence would read back as another
  // character (text between it and its old neighbours was deleted).
  const uint8_t *const written = o;
  for (const cp932::KeptByte &kept : escapedLeads) {
    if (sequenceLength(begin + kept.offset, written) == 0) continue;
    if (result.joiningCount++ == 0) result.firstJoiningPos = kept.pos;
  }
  result.bytes.resize(o - begin);
  return result;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian) {
  QByteArray bytes(2 * text.size(), Qt::Uninitialized);
  char *o = bytes.data();
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    *o++ = char(bigEndian ? u >> 8 : u & 0xFF);
    *o++ = char(bigEndian ? u & 0xFF : u >> 8);
  }
  return bytes;
}

cp932::EncodeResult encodeUtf32(QStringView text, bool bigEndian) {
  cp932::EncodeResult result;
  result.bytes.reserve(4 * text.size());
  const char16_t *const begin = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = begin[i];
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(begin[i + 1])) {
      c = QChar::surrogateToUcs4(begin[i], begin[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      if (result.unmappableCount++ == 0) {
        result.firstUnmappablePos = i;
        result.firstUnmappable = c;
      }
      c = U'?';
    }
    for (int k = 0; k < 4; ++k) result.bytes.append(char(c >> (8 * (bigEndian ? 3 - k : k)) & 0xFF));
  }
  return result;
}

bool decodeUtf32Append(QByteArrayView bytes, bool bigEndian, QString &out) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype units = bytes.size() / 4;
  out.reserve(out.size() + units);
  for (qsizetype i = 0; i < units; ++i, p += 4) {
    const char32_t c = bigEndian ? char32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                 : char32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x10000) {
      out.append(QChar(char16_t(c)));
    } else {
      out.append(QChar(QChar::highSurrogate(c)));
      out.append(QChar(QChar::lowSurrogate(c)));
    }
  }
  return bytes.size() % 4 == 0;
}

LineBreak lineBreakOf(const LineEndCounts &counts) {
  return counts.loneLf > 0 && counts.loneLf >= counts.crLf + counts.loneCr ? LineBreak::Lf : LineBreak::CrLf;
}

}  // namespace koromi::document
