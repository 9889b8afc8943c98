#include "core/document/textform.h"

#include "core/document/asciiblock.h"

#include <algorithm>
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

QString formatName(FileFormat format) {
  QString name;
  switch (format.form) {
    case TextForm::Cp932: name = QStringLiteral("Shift-JIS"); break;
    case TextForm::Utf8: name = QStringLiteral("UTF-8"); break;
    case TextForm::Utf8Bom: name = QStringLiteral("UTF-8 (BOM付き)"); break;
    case TextForm::Utf16Le: name = QStringLiteral("UTF-16 LE"); break;
    case TextForm::Utf16Be: name = QStringLiteral("UTF-16 BE"); break;
    case TextForm::Binary: return QStringLiteral("バイナリ");
  }
  return name + (format.lineBreak == LineBreak::Lf ? QStringLiteral("・LF") : QStringLiteral("・CR+LF"));
}

QByteArrayView byteOrderMark(TextForm form) {
  switch (form) {
    case TextForm::Utf8Bom: return QByteArrayView(kUtf8Bom, 3);
    case TextForm::Utf16Le: return QByteArrayView(kUtf16LeBom, 2);
    case TextForm::Utf16Be: return QByteArrayView(kUtf16BeBom, 2);
    default: return {};
  }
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

std::optional<TextForm> formByMarkOrNul(QByteArrayView bytes) {
  if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) return TextForm::Utf8Bom;
  // A UTF-16 file holds whole units; an odd size is something else.
  if (bytes.size() % 2 == 0) {
    if (bytes.startsWith(QByteArrayView(kUtf16LeBom, 2))) return TextForm::Utf16Le;
    if (bytes.startsWith(QByteArrayView(kUtf16BeBom, 2))) return TextForm::Utf16Be;
  }
  if (!bytes.isEmpty() && std::memchr(bytes.data(), '\0', size_t(bytes.size()))) return TextForm::Binary;
  return std::nullopt;
}

// An all-ASCII file reads alike either way and stays CP932 for typed text;
// so does any file that CP932 reads without an invalid byte.
bool utf8Wins(QByteArrayView validUtf8) { return cp932::firstInvalidByte(validUtf8) >= 0; }

TextForm detectTextForm(QByteArrayView bytes) {
  if (const std::optional<TextForm> form = formByMarkOrNul(bytes)) return *form;
  // A CP932 file fails the UTF-8 test within its first characters, so that
  // test goes first.
  return isValidUtf8(bytes) && utf8Wins(bytes) ? TextForm::Utf8 : TextForm::Cp932;
}

void TextFormDetector::feed(QByteArrayView chunk) {
  if (chunk.isEmpty()) return;
  if (start_.size() < 3) start_ += chunk.first(std::min<qsizetype>(3 - start_.size(), chunk.size()));
  size_ += chunk.size();
  if (!sawNul_ && std::memchr(chunk.data(), '\0', size_t(chunk.size()))) sawNul_ = true;
  if (utf8Valid_) checkUtf8(chunk);
  if (utf8Valid_ && !cp932Invalid_) checkCp932(chunk);
}

// A sequence cut by the chunk's end is completed from the next chunk; every
// byte that is no continuation byte starts a sequence afresh.
void TextFormDetector::checkUtf8(QByteArrayView chunk) {
  if (!utf8Tail_.isEmpty()) {
    const uint8_t lead = uint8_t(utf8Tail_[0]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const qsizetype taken = std::min(length - utf8Tail_.size(), chunk.size());
    utf8Tail_ += chunk.first(taken);
    chunk = chunk.sliced(taken);
    if (utf8Tail_.size() < length) return;
    utf8Valid_ = isValidUtf8(utf8Tail_);
    utf8Tail_.clear();
    if (!utf8Valid_) return;
  }
  qsizetype cut = chunk.size();
  for (qsizetype i = chunk.size() - 1; i >= 0 && i >= chunk.size() - 3; --i) {
    const uint8_t b = uint8_t(chunk[i]);
    if (b < 0x80) break;
    if (b < 0xC0) continue;
    const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b < 0xF8 && chunk.size() - i < length) cut = i;
    break;
  }
  utf8Valid_ = isValidUtf8(chunk.first(cut));
  utf8Tail_ = chunk.sliced(cut).toByteArray();
}

// The reader walks the bytes greedily; when it meets a lead byte whose
// partner is not in this chunk, that byte waits for the next one. ASCII is
// never a lead byte, so a character ends at every ASCII byte: runs of ASCII
// words are skipped, and the reader is asked only about the stretches
// between them, each cut right behind an ASCII byte.
void TextFormDetector::checkCp932(QByteArrayView chunk) {
  if (chunk.isEmpty()) return;
  if (cp932Lead_ >= 0) {
    const char pair[2] = {char(cp932Lead_), chunk[0]};
    cp932Lead_ = -1;
    if (cp932::firstInvalidByte(QByteArrayView(pair, 2)) == 0) {
      cp932Invalid_ = true;
      return;
    }
    chunk = chunk.sliced(1);
  }
  const auto *p = reinterpret_cast<const uint8_t *>(chunk.data());
  const uint8_t *const end = p + chunk.size();
  while (p < end) {
    while (end - p >= 8 && asciiWord(p)) p += 8;
    if (p == end) break;
    const uint8_t *q = p + 1;
    while (q < end && !(q[-1] < 0x80 && end - q >= 8 && asciiWord(q))) ++q;
    const qsizetype size = q - p;
    const qsizetype invalid = cp932::firstInvalidByte(QByteArrayView(p, size));
    if (invalid >= 0 && invalid == size - 1 && q == end) {
      cp932Lead_ = p[invalid];
    } else if (invalid >= 0) {
      cp932Invalid_ = true;
      return;
    }
    p = q;
  }
}

TextForm TextFormDetector::finish() const {
  if (start_.startsWith(QByteArrayView(kUtf8Bom, 3))) return TextForm::Utf8Bom;
  if (size_ % 2 == 0) {
    if (start_.startsWith(QByteArrayView(kUtf16LeBom, 2))) return TextForm::Utf16Le;
    if (start_.startsWith(QByteArrayView(kUtf16BeBom, 2))) return TextForm::Utf16Be;
  }
  if (sawNul_) return TextForm::Binary;
  const bool validUtf8 = utf8Valid_ && utf8Tail_.isEmpty();
  return validUtf8 && (cp932Invalid_ || cp932Lead_ >= 0) ? TextForm::Utf8 : TextForm::Cp932;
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
      *o++ = uint8_t(c);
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
    } else {
      *o++ = uint8_t(0xE0 | c >> 12);
      *o++ = uint8_t(0x80 | (c >> 6 & 0x3F));
      *o++ = uint8_t(0x80 | (c & 0x3F));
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

}  // namespace koromi::document
