#include "core/findopen/caselessfinder.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace koromi::findopen {
namespace {

bool isLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

}  // namespace

CaselessFinder::CaselessFinder(QByteArray needle) : needle_(std::move(needle)), folds_(needle_.size(), '\0') {
  for (qsizetype i = 0; i < needle_.size(); ++i) {
    if (!isLetter(needle_[i])) continue;
    needle_[i] = char(needle_[i] | 0x20);
    folds_[i] = 0x20;
  }
}

bool CaselessFinder::matchesAt(const char *p) const {
  for (qsizetype i = 0; i < needle_.size(); ++i)
    if (char(p[i] | folds_[i]) != needle_[i]) return false;
  return true;
}

qsizetype CaselessFinder::find(QByteArrayView haystack, qsizetype from) const {
  const char *d = haystack.data();
  const qsizetype size = haystack.size();
  const qsizetype n = needle_.size();
  if (n == 0) return -1;
  qsizetype at = from;
#if defined(__x86_64__)
  const qsizetype last = n - 1;
  const __m128i first = _mm_set1_epi8(needle_[0]), firstFold = _mm_set1_epi8(folds_[0]);
  const __m128i final = _mm_set1_epi8(needle_[last]), finalFold = _mm_set1_epi8(folds_[last]);
  for (; at + 15 + n <= size; at += 16) {
    const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at)), firstFold);
    const __m128i y = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at + last)), finalFold);
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, final))));
    for (; mask; mask &= mask - 1) {
      const qsizetype candidate = at + __builtin_ctz(mask);
      if (matchesAt(d + candidate)) return candidate;
    }
  }
#endif
  for (; at + n <= size; ++at)
    if (matchesAt(d + at)) return at;
  return -1;
}

}  // namespace koromi::findopen
