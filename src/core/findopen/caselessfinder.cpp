/*
 * Finds the leftmost place where either an ASCII string matches with its case ignored or one of
 * several two- or three-byte forms begins. The constructor turns the string into lower-case bytes
 * plus a mask of the bits to ignore, and the forms into small lookup tables. A search then runs
 * through up to three stages, blocks of 32 places, blocks of 16 and single places. The stages
 * share one position, each going on where the one before stopped.
 */
#include "core/findopen/caselessfinder.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace koromi::findopen {
namespace {

// Setting bit 0x20 takes A-Z to a-z and brings no other byte into that range, so one comparison
// covers both cases.
bool isLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Needs needle.size() readable bytes at p. The mask is 0x20 only at letters: 'A' (0x41) becomes
// 0x61 and equals 'a', while for '1' (0x31) the mask is 0, as otherwise the control byte 0x11
// would match it too.
bool foldedEqual(const char *p, const QByteArray &needle, const QByteArray &folds) {
  for (qsizetype i = 0; i < needle.size(); ++i)
    if (char(p[i] | folds[i]) != needle[i]) return false;
  return true;
}

#if defined(__x86_64__)
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");

// The AVX2 byte shuffle looks up each 16-byte half by itself, so both halves need a copy of the
// table.
__attribute__((target("avx2"))) __m256i broadcast16(const std::array<unsigned char, 16> &t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t.data())));
}
#endif

}  // namespace

// folds_ takes its length from needle_, so needle_ has to be the member initialized first.
CaselessFinder::CaselessFinder(QByteArray ascii, std::vector<OtherForm> others)
    : needle_(std::move(ascii)), folds_(needle_.size(), '\0'), others_(std::move(others)) {
  for (qsizetype i = 0; i < needle_.size(); ++i) {
    if (!isLetter(needle_[i])) continue;
    needle_[i] = char(needle_[i] | 0x20);
    folds_[i] = 0x20;
  }
  // A form's bytes are no ASCII bytes (its lead is C2-F4, its third 80-BF),
  // so a table by their low half tells them; should one be, every place is
  // tested one by one.
  wide_ = !needle_.isEmpty();
  for (const OtherForm &form : others_) {
    // Entry n holds the bytes whose low half is n, with bit h - 8 standing for the high half h.
    // The byte 0xE3 sets bit 6 (0x40) in entry 3. A byte below 0x80 would give a negative shift
    // and has no place here.
    std::array<unsigned char, 16> table{};
    for (int b = 0; b < 256; ++b) {
      if (!form.third[size_t(b)]) continue;
      if (b < 0x80) wide_ = false;
      else table[size_t(b & 0x0F)] |= (unsigned char)(1u << ((b >> 4) - 8));
    }
    // Pushed for two-byte forms as well, so that table k goes with others_[k].
    thirdTables_.push_back(table);
    if (!leads_.contains(form.lead)) leads_ += form.lead;
    const auto lead = static_cast<unsigned char>(form.lead);
    if (lead < 0x80) wide_ = false;
    else leadTable_[size_t(lead & 0x0F)] |= (unsigned char)(1u << ((lead >> 4) - 8));
  }
#if defined(__x86_64__)
  wide_ = wide_ && kHaveAvx2;
#else
  wide_ = false;
#endif
}

bool CaselessFinder::matchesAt(const char *p) const { return foldedEqual(p, needle_, folds_); }

// left counts the bytes from p to the end of the buffer. It is checked before p[1] and p[2] are
// read, so a two-byte form can still match on the last two bytes.
bool CaselessFinder::otherAt(const char *p, qsizetype left) const {
  if (left < 2) return false;
  return std::any_of(others_.begin(), others_.end(), [&](const OtherForm &form) {
    return p[0] == form.lead && p[1] == form.second &&
           (form.twoBytes || (left >= 3 && form.third[static_cast<unsigned char>(p[2])]));
  });
}

#if defined(__x86_64__)
// Tests 16 places a block while every load stays inside the bytes; where it
// stops, `from` is left for the rest.
qsizetype CaselessFinder::findNarrow(const char *d, qsizetype size, qsizetype &from) const {
  const qsizetype last = needle_.size() - 1;
  const __m128i first = _mm_set1_epi8(needle_[0]), firstFold = _mm_set1_epi8(folds_[0]);
  const __m128i final = _mm_set1_epi8(needle_[last]), finalFold = _mm_set1_epi8(folds_[last]);
  // The second load ends at at + last + 15, which is also where a match from the block's last
  // place ends, so matchesAt needs no check of its own. A needle of 4 bytes needs 19 bytes for a
  // block.
  for (qsizetype at = from; at + 16 + last <= size; at += 16, from = at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at + last));
    const unsigned ascii = unsigned(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, firstFold), first), _mm_cmpeq_epi8(_mm_or_si128(y, finalFold), final))));
    __m128i leads = _mm_setzero_si128();
    for (const char lead : leads_) leads = _mm_or_si128(leads, _mm_cmpeq_epi8(x, _mm_set1_epi8(lead)));
    const unsigned lead = unsigned(_mm_movemask_epi8(leads));
    // Both kinds of candidate are walked together from the lowest bit; taking one kind after the
    // other could return a later place than the leftmost.
    for (unsigned mask = ascii | lead; mask; mask &= mask - 1) {
      const int i = __builtin_ctz(mask);
      if (((ascii >> i & 1) && matchesAt(d + at + i)) || ((lead >> i & 1) && otherAt(d + at + i, size - at - i)))
        return at + i;
    }
  }
  return -1;
}
#endif

qsizetype CaselessFinder::findPlain(const char *d, qsizetype size, qsizetype from) const {
  const qsizetype n = needle_.size();
  // Runs to the very end and not just to size - n, since another form may be shorter than the
  // needle and still fit in the tail.
  for (qsizetype at = from; at < size; ++at)
    if ((at + n <= size && matchesAt(d + at)) || otherAt(d + at, size - at)) return at;
  return -1;
}

#if defined(__x86_64__)
namespace {

// Bit i for a byte at i whose low half picks, in the table, a bit for its
// high half 8-F; never for a byte below 0x80.
__attribute__((target("avx2"))) __m256i inTable(__m256i x, __m256i table) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  // The shift works on 16-bit units and pulls in bits of the neighbouring byte, which the nibble
  // mask removes. High halves 0-7 then pick 0 and 8-F pick 1 to 128.
  const __m256i highBits = _mm256_shuffle_epi8(
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4,
                       8, 16, 32, 64, char(128)),
      _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
  // The low half has to be masked out first, because the shuffle gives 0 for an index with its top
  // bit set. For 0xE3 entry 3 is combined with 0x40, and a result other than 0 means that the byte
  // is in the table.
  const __m256i picked = _mm256_and_si256(_mm256_shuffle_epi8(table, _mm256_and_si256(x, nibble)), highBits);
  return _mm256_xor_si256(_mm256_cmpeq_epi8(picked, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

// The places among the 32 at p where a non-ASCII form begins.
__attribute__((target("avx2"))) unsigned otherHits(const char *p, __m256i x0, const std::vector<OtherForm> &others,
                                                  const std::vector<std::array<unsigned char, 16>> &tables) {
  const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
  const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 2));
  __m256i other = _mm256_setzero_si256();
  for (size_t k = 0; k < others.size(); ++k) {
    __m256i at = _mm256_and_si256(_mm256_cmpeq_epi8(x0, _mm256_set1_epi8(others[k].lead)),
                                  _mm256_cmpeq_epi8(x1, _mm256_set1_epi8(others[k].second)));
    // The lead, second and third bytes are all compared in full, so a bit left here is a certain
    // match and not just a candidate.
    if (!others[k].twoBytes) at = _mm256_and_si256(at, inTable(x2, broadcast16(tables[k])));
    other = _mm256_or_si256(other, at);
  }
  return unsigned(_mm256_movemask_epi8(other));
}

// Tests 32 places a block while every load stays inside the bytes; where
// it stops, `from` is left for the rest. The forms' lead bytes are rare in
// most text: only a block that holds one is tested for the forms.
__attribute__((target("avx2"))) qsizetype findWide(const char *d, qsizetype size, qsizetype &from,
                                                   const QByteArray &needle, const QByteArray &folds,
                                                   const std::vector<OtherForm> &others,
                                                   const std::vector<std::array<unsigned char, 16>> &tables,
                                                   const std::array<unsigned char, 16> &leads) {
  const qsizetype last = needle.size() - 1;
  const __m256i first = _mm256_set1_epi8(needle[0]), firstFold = _mm256_set1_epi8(folds[0]);
  const __m256i final = _mm256_set1_epi8(needle[last]), finalFold = _mm256_set1_epi8(folds[last]);
  const __m256i leadTable = broadcast16(leads);
  // A form that begins at the block's last place, at + 31, has its third byte at at + 33, so even
  // a needle of one byte needs 34 bytes. With 6 bytes the needle decides and the reach is 37.
  const qsizetype reach = 32 + std::max<qsizetype>(last, 2);
  for (qsizetype at = from; at + reach <= size; at += 32, from = at) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + at));
    const __m256i xl = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + at + last));
    const __m256i ascii = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x0, firstFold), first),
                                           _mm256_cmpeq_epi8(_mm256_or_si256(xl, finalFold), final));
    const unsigned asciiHits = unsigned(_mm256_movemask_epi8(ascii));
    const unsigned leadHits = unsigned(_mm256_movemask_epi8(inTable(x0, leadTable)));
    if ((asciiHits | leadHits) == 0) continue;
    const unsigned other = leadHits ? otherHits(d + at, x0, others, tables) : 0;
    for (unsigned mask = asciiHits | other; mask; mask &= mask - 1) {
      const int i = __builtin_ctz(mask);
      // A bit in other is already a match; an ASCII bit only says that the first and last bytes
      // agree, so the whole needle is compared.
      if ((other >> i & 1) || foldedEqual(d + at + i, needle, folds)) return at + i;
    }
  }
  return -1;
}

}  // namespace
#endif

qsizetype CaselessFinder::find(QByteArrayView haystack, qsizetype from) const {
  const char *d = haystack.data();
  const qsizetype size = haystack.size();
  // The block loops read needle[0] and needle[last], so an empty needle must not reach them.
  // Nothing is found then, even if other forms were given.
  if (needle_.isEmpty()) return -1;
#if defined(__x86_64__)
  // Each stage moves from to the first place it has not tested. With 60 bytes, a needle of 4 and
  // AVX2, this one tests places 0-31, findNarrow 32-47 and findPlain the rest from 48, so the
  // first hit is the leftmost.
  if (wide_)
    if (const qsizetype hit = findWide(d, size, from, needle_, folds_, others_, thirdTables_, leadTable_); hit >= 0) return hit;
  if (const qsizetype hit = findNarrow(d, size, from); hit >= 0) return hit;
#endif
  return findPlain(d, size, from);
}

}  // namespace koromi::findopen
