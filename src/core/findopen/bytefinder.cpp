/*
 * Searches a buffer for one byte string. The constructor picks two offsets in the string by how
 * common their bytes are, and the search passes them to a vector loop that compares the whole
 * string only where both bytes agree. The loop stops where a block no longer fits, and a plain
 * search goes on from that place. A string of one byte bypasses all this and is found with memchr.
 */
#include "core/findopen/bytefinder.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace koromi::findopen {
namespace {

bool isAsciiProse(unsigned char b) { return (b >= 'a' && b <= 'z') || b == ' ' || b == '\r' || b == '\n'; }

// A rough commonness of a byte in Japanese prose: higher is commoner.
int commonness(unsigned char b, ByteFinder::Text text) {
  // The rank only decides which bytes are tested first. The whole needle is compared afterwards,
  // so a poor rank costs time but no hits.
  if (text == ByteFinder::Text::Utf8) {
    if (b == 0xE3) return 5;                 // the lead of kana and punctuation
    if (b >= 0xE4 && b <= 0xE9) return 4;    // the leads of most kanji
    if (b >= 0x81 && b <= 0x83) return 4;    // the second bytes of kana
    if (isAsciiProse(b)) return 3;
    return b >= 0x80 && b <= 0xBF ? 2 : 1;   // any other continuation byte
  }
  if (b >= 0x81 && b <= 0x83) return 4;  // punctuation, hiragana, katakana leads
  if (isAsciiProse(b)) return 3;
  if (b >= 0x88 && b <= 0x9F) return 2;  // kanji lead bytes
  return 1;
}

// Walks from the end and replaces the best only by a strictly rarer byte, so a tie goes to the
// later offset. For the CP932 bytes 82 A0 82 A2 the ranks are 4 1 4 1: the first call gives 3, and
// the second, with 3 excepted, gives 1.
qsizetype rarestOffset(const QByteArray &needle, qsizetype except, ByteFinder::Text text) {
  qsizetype best = -1;
  for (qsizetype i = needle.size() - 1; i >= 0; --i) {
    if (i == except) continue;
    if (best < 0 || commonness(uchar(needle[i]), text) < commonness(uchar(needle[best]), text)) best = i;
  }
  return best;
}

qsizetype findPlain(const char *d, qsizetype size, qsizetype from, const QByteArray &needle) {
  // Also keeps size - from from going negative, which would become a huge size_t below.
  if (from + needle.size() > size) return -1;
  const void *hit = memmem(d + from, size_t(size - from), needle.constData(), size_t(needle.size()));
  return hit ? static_cast<const char *>(hit) - d : -1;
}

#if defined(__x86_64__)
// Both loops test `width` positions a block; a candidate is a position where
// the two chosen bytes agree, confirmed by comparing the whole needle. The
// rest of the buffer, shorter than a block plus the needle, goes to memmem.
qsizetype confirm(const char *d, qsizetype at, unsigned mask, const QByteArray &needle) {
  // Clearing the lowest set bit each round visits the candidates in ascending order, so the first
  // one confirmed is the leftmost: mask 0x28 tries at + 3, then at + 5.
  for (; mask; mask &= mask - 1) {
    const qsizetype candidate = at + __builtin_ctz(mask);
    if (std::memcmp(d + candidate, needle.constData(), size_t(needle.size())) == 0) return candidate;
  }
  return -1;
}

__attribute__((target("avx2"))) qsizetype findAvx2(const char *d, qsizetype size, qsizetype from,
                                                    const QByteArray &needle, qsizetype first,
                                                    qsizetype second) {
  const __m256i a = _mm256_set1_epi8(needle[first]), b = _mm256_set1_epi8(needle[second]);
  // The needle must fit even at the block's last place, from + 31, which keeps both loads and the
  // memcmp in confirm inside the buffer. A needle of 5 bytes needs 36 bytes for one block.
  for (; from + 31 + needle.size() <= size; from += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + from + first));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + from + second));
    const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(y, b))));
    if (mask) {
      if (const qsizetype hit = confirm(d, from, mask, needle); hit >= 0) return hit;
    }
  }
  // Every place before from is ruled out by now, so a match that begins in the last block and runs
  // past it is not lost.
  return findPlain(d, size, from, needle);
}

qsizetype findSse2(const char *d, qsizetype size, qsizetype from, const QByteArray &needle,
                   qsizetype first, qsizetype second) {
  const __m128i a = _mm_set1_epi8(needle[first]), b = _mm_set1_epi8(needle[second]);
  for (; from + 15 + needle.size() <= size; from += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + from + first));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + from + second));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
    if (mask) {
      if (const qsizetype hit = confirm(d, from, mask, needle); hit >= 0) return hit;
    }
  }
  return findPlain(d, size, from, needle);
}

// The AVX2 loop may run only where the processor has these instructions; SSE2 belongs to every
// x86-64 processor and needs no test.
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

ByteFinder::ByteFinder(QByteArray needle, Text text) : needle_(std::move(needle)) {
  // The offsets both stay 0 here; find does not use them for so short a needle.
  if (needle_.size() < 2) return;
  first_ = rarestOffset(needle_, -1, text);
  // Excepting first_ makes the two offsets differ; the same byte tested twice would filter no
  // better than once.
  second_ = rarestOffset(needle_, first_, text);
}

qsizetype ByteFinder::find(QByteArrayView haystack, qsizetype from) const {
  const char *d = haystack.data();
  const qsizetype size = haystack.size();
  // An empty needle is never found. A start at or past the end returns before the length is
  // computed, as a negative one would turn into a huge size_t.
  if (needle_.size() < 2) {
    if (needle_.isEmpty() || from >= size) return -1;
    const void *hit = std::memchr(d + from, needle_[0], size_t(size - from));
    return hit ? static_cast<const char *>(hit) - d : -1;
  }
#if defined(__x86_64__)
  return kHaveAvx2 ? findAvx2(d, size, from, needle_, first_, second_)
                   : findSse2(d, size, from, needle_, first_, second_);
#else
  return findPlain(d, size, from, needle_);
#endif
}

}  // namespace koromi::findopen
