#include "core/document/splitdecoder.h"

#include "core/document/gaptext.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace koromi::document {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
// A piece is decoded this many bytes at a time, so that its units are
// looked through while they are still in the cache.
constexpr qsizetype kStep = qsizetype(64) << 10;

constexpr uint64_t kBytes7F = 0x7F7F7F7F7F7F7F7FULL;

// The top bit of every byte of `word` that is zero, and of no other.
uint64_t zeroBytes(uint64_t word) { return ~(((word & kBytes7F) + kBytes7F) | word | kBytes7F); }
// How many bytes zeroBytes() marked: a sum of bytes that are 0 or 1 (no
// popcount instruction is taken for granted).
int countMarked(uint64_t marks) { return int(((marks >> 7) * 0x0101010101010101ULL) >> 56); }

uint64_t load(const void *p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Where a piece that starts at `from` ends: behind the first LF from
// `length` bytes on, or at `limit`.
qsizetype endBehindLf(QByteArrayView bytes, qsizetype from, qsizetype length, qsizetype limit) {
  const qsizetype at = from + length;
  if (at >= limit) return limit;
  const void *lf = std::memchr(bytes.data() + at, LF, size_t(limit - at));
  return lf ? static_cast<const char *>(lf) - bytes.data() + 1 : limit;
}

// The CR at or after `from` and before `to` that has no LF behind it (a CR
// at the end of the bytes has none), or -1.
qsizetype nextLoneCr(QByteArrayView bytes, qsizetype from, qsizetype to) {
  const char *data = bytes.data();
  while (from < to) {
    const void *hit = std::memchr(data + from, CR, size_t(to - from));
    if (!hit) return -1;
    const qsizetype at = static_cast<const char *>(hit) - data;
    if (at + 1 == bytes.size() || data[at + 1] != LF) return at;
    from = at + 2;
  }
  return -1;
}

// Notes the paragraphs that start behind the LFs of [from, to), the index
// of `from` in the text being `at`, and the first unit that may stand for an
// unread byte (CP932 reads no surrogate pairs, so every such unit does).
void noteUnits(const char16_t *from, const char16_t *to, qsizetype at, qsizetype *&starts,
               qsizetype &firstUnread) {
  const char16_t *u = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(0x000A), high = _mm_set1_epi16(short(0xFF00)),
                unread = _mm_set1_epi16(short(cp932::kInvalidByteBase));
  for (; to - u >= 8; u += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u));
    // two bits a unit
    for (unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lf))); lfs; lfs &= lfs - 1, lfs &= lfs - 1)
      *starts++ = at + (u - from) + std::countr_zero(lfs) / 2 + 1;
    if (firstUnread < 0) {
      if (const int bad = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), unread)))
        firstUnread = at + (u - from) + std::countr_zero(unsigned(bad)) / 2;
    }
  }
#endif
  for (; u < to; ++u) {
    if (*u == u'\n') *starts++ = at + (u - from) + 1;
    if (firstUnread < 0 && (*u & 0xFF00) == cp932::kInvalidByteBase) firstUnread = at + (u - from);
  }
}

}  // namespace

LineEndCounts countByteLineEnds(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype cr = 0, lf = 0, crLf = 0, i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t lastCr = 0;  // whether the byte before the word is a CR, in its top bit
    for (; size - i >= 8; i += 8) {
      const uint64_t word = load(p + i);
      const uint64_t crs = zeroBytes(word ^ 0x0D0D0D0D0D0D0D0DULL);
      const uint64_t lfs = zeroBytes(word ^ 0x0A0A0A0A0A0A0A0AULL);
      cr += countMarked(crs);
      lf += countMarked(lfs);
      crLf += countMarked(crs & (lfs >> 8)) + ((lastCr & (lfs << 56)) ? 1 : 0);
      lastCr = crs;
    }
  }
  for (; i < size; ++i) {
    cr += p[i] == CR;
    lf += p[i] == LF;
    crLf += p[i] == LF && i > 0 && p[i - 1] == CR;
  }
  return {crLf, cr - crLf, lf - crLf};
}

SplitDecoder::SplitDecoder(QByteArrayView bytes, qsizetype pieceSize) : bytes_(bytes) {
  for (qsizetype from = 0; from < bytes.size();) {
    const qsizetype to = endBehindLf(bytes, from, pieceSize, bytes.size());
    Piece &piece = pieces_.emplace_back();
    piece.from = from;
    piece.to = to;
    from = to;
  }
}

QByteArrayView SplitDecoder::piece(qsizetype k) const {
  const Piece &p = pieces_[size_t(k)];
  return bytes_.sliced(p.from, p.to - p.from);
}

void SplitDecoder::scan(qsizetype k) {
  Piece &p = pieces_[size_t(k)];
  p.ends = countByteLineEnds(piece(k));
  p.units = cp932::decodedLength(bytes_.data() + p.from, p.to - p.from);
}

LineEndCounts SplitDecoder::lineEnds() const {
  LineEndCounts all;
  for (const Piece &p : pieces_) {
    all.crLf += p.ends.crLf;
    all.loneCr += p.ends.loneCr;
    all.loneLf += p.ends.loneLf;
  }
  return all;
}

// Every LF byte starts a paragraph, and so does the LF a lone CR gains.
qsizetype SplitDecoder::lineFeedsOf(const Piece &piece) const {
  return piece.ends.crLf + piece.ends.loneLf + (lineBreak_ == LineBreak::CrLf ? piece.ends.loneCr : 0);
}

void SplitDecoder::prepare(LineBreak lineBreak) {
  lineBreak_ = lineBreak;
  qsizetype units = 0, starts = 1;  // the first paragraph starts at 0
  for (Piece &p : pieces_) {
    p.textAt = units;
    p.startsAt = starts;
    units += p.units + (lineBreak == LineBreak::CrLf ? p.ends.loneCr : 0);
    starts += lineFeedsOf(p);
  }
  // the last line may gain a line break, and with it a paragraph
  text_ = GapText::withRoom(units + 2);
  text_.resize(units);
  cp932::preferHugePages(text_.data(), size_t(units) * sizeof(char16_t));
  starts_.reserve(size_t(starts) + 1);
  starts_.resize(size_t(starts));
  starts_[0] = 0;
}

void SplitDecoder::decode(qsizetype k, const Decoded &decoded) {
  Piece &p = pieces_[size_t(k)];
  char16_t *const text = reinterpret_cast<char16_t *>(text_.data());
  char16_t *o = text + p.textAt;
  const char16_t *const end = o + p.units + (lineBreak_ == LineBreak::CrLf ? p.ends.loneCr : 0);
  qsizetype *starts = starts_.data() + p.startsAt;
  const char *data = bytes_.data();
  for (qsizetype at = p.from; at < p.to;) {
    const qsizetype stepEnd = endBehindLf(bytes_, at, kStep, p.to);
    char16_t *const stepText = o;
    qsizetype from = at;
    if (lineBreak_ == LineBreak::CrLf && p.ends.loneCr > 0) {
      for (qsizetype cr = nextLoneCr(bytes_, from, stepEnd); cr >= 0; cr = nextLoneCr(bytes_, from, stepEnd)) {
        o = cp932::decodeInto(data + from, cr + 1 - from, o, end, text, &p.forms);
        *o++ = u'\n';
        from = cr + 1;
      }
    }
    o = cp932::decodeInto(data + from, stepEnd - from, o, end, text, &p.forms);
    noteUnits(stepText, o, stepText - text, starts, p.firstUnread);
    if (decoded) decoded(data + p.from, data + stepEnd);
    at = stepEnd;
  }
}

void SplitDecoder::finish(DocumentText &document) {
  const QStringView lineBreak = lineBreakText(lineBreak_);
  if (!text_.isEmpty() && !text_.endsWith(lineBreak)) {
    text_.append(lineBreak);
    starts_.push_back(text_.size());
  }
  qsizetype forms = 0;
  for (const Piece &p : pieces_) forms += qsizetype(p.forms.size());
  document.altForms.clear();
  document.altForms.reserve(size_t(forms));
  document.firstInvalid = -1;
  for (const Piece &p : pieces_) {
    document.altForms.insert(document.altForms.end(), p.forms.begin(), p.forms.end());
    if (*document.firstInvalid < 0 && p.firstUnread >= 0) document.firstInvalid = p.firstUnread;
  }
  document.paragraphs.emplace(std::move(starts_));
  document.text = std::move(text_);
}

}  // namespace koromi::document
