/*
 * Finds the earliest place in a byte range where one of a set of two-byte pairs stands. The
 * constructor sets one bit per pair and collects the distinct first bytes; find() uses those bytes
 * to pick candidates and the bits to confirm them.
 */
#include "core/findopen/pairfinder.h"

#include <algorithm>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace koromi::findopen {

PairFinder::PairFinder(const std::vector<QByteArray> &pairs) {
  for (const QByteArray &pair : pairs) {
    const auto lead = static_cast<unsigned char>(pair[0]);
    pairs_[size_t(lead << 8 | static_cast<unsigned char>(pair[1]))] = true;
    if (std::find(leads_.begin(), leads_.end(), lead) == leads_.end()) leads_.push_back(lead);
  }
}

qsizetype PairFinder::find(QByteArrayView haystack, qsizetype from) const {
  const auto *h = reinterpret_cast<const unsigned char *>(haystack.data());
  const qsizetype last = haystack.size() - 2;  // the last place a pair can start
  qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__x86_64__)
  // The candidate at i + 15 also reads byte i + 16, hence the bound. With 20 bytes, last is 18:
  // one block covers 0 to 15 and the loop below takes 16 to 18.
  for (; i + 16 <= last + 1; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
    unsigned mask = 0;
    for (const unsigned char lead : leads_)
      mask |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(char(lead)))));
    // Clearing the lowest set bit each time tries candidates in ascending order, so the first hit
    // is the earliest.
    for (; mask != 0; mask &= mask - 1)
      if (isPairAt(h + i + __builtin_ctz(mask))) return i + __builtin_ctz(mask);
  }
#endif
  for (; i <= last; ++i)
    if (isPairAt(h + i)) return i;
  return -1;
}

}  // namespace koromi::findopen
