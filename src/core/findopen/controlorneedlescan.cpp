/*
 * Answers whether bytes hold an unwanted control byte or one of the needles, by a fast test that
 * may fire wrongly and an exact check that settles it. The constructor gives each needle either a
 * bit in two half-byte tables or a pair of tested offsets. With AVX2, scanAvx2 runs those tests
 * over blocks of 32 and passes each block that fires to blockHolds, which asks placeHolds about
 * the marked places. What the blocks do not cover, or everything without AVX2, goes through
 * placeHolds byte by byte.
 */
#include "core/findopen/controlorneedlescan.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace koromi::findopen {
namespace {

// The unsigned subtraction does two comparisons in one: 08-0D become 0 to 5 and are let through,
// 0E becomes 6, and 00-07 wrap round to huge values, so both of these count as control bytes.
bool isControlByte(unsigned char b) { return (b < 0x20 && unsigned(b - 0x08) > 5) || b == 0x7F; }

// The control bytes as three classes by their halves: 00-07 and 0E-0F,
// 10-1F, 7F.
constexpr uint8_t kControlClasses = 0x07;

// A negative `at` does occur: a seldom byte at offset 2 of its needle, met at place 1, puts the
// start at -1.
bool needleAt(const char *d, qsizetype size, qsizetype at, const QByteArray &needle) {
  return at >= 0 && at + needle.size() <= size && std::memcmp(d + at, needle.constData(), size_t(needle.size())) == 0;
}

#if defined(__x86_64__)
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

// A byte is in a class when the entry for its high half and the entry for its low half share a
// bit. Bits 0x01, 0x02 and 0x04 are the control classes, which leaves 0x08 and up for needles with
// a seldom byte.
ControlOrNeedleScan::ControlOrNeedleScan(const std::vector<ByteFinder> &needles, const std::bitset<256> &seldom) {
  byHigh_[0x0] = 0x01;
  byHigh_[0x1] = 0x02;
  byHigh_[0x7] = 0x04;
  // Low halves 8-D lack 0x01, so a line feed (0A) meets 0x01 with 0x02 and does not fire, while
  // ESC (1B) meets 0x02 with 0x03 and does.
  for (int low = 0; low < 16; ++low) byLow_[size_t(low)] = (low < 8 || low >= 0x0E ? 0x01 : 0) | 0x02;
  // Low half F alone has this bit, which keeps 70-7E from firing with 7F.
  byLow_[0xF] |= 0x04;
  uint8_t nextBit = 0x08;
  for (const ByteFinder &finder : needles) {
    const QByteArray &needle = finder.needle();
    if (needle.isEmpty()) continue;
    longest_ = std::max(longest_, needle.size());
    const auto *b = reinterpret_cast<const unsigned char *>(needle.constData());
    const auto *rare = std::find_if(b, b + needle.size(), [&](unsigned char c) { return seldom[c]; });
    // A needle of one byte has no second byte to test, so it goes to the table even when its byte
    // is common.
    if (rare != b + needle.size() || needle.size() < 2) {
      const qsizetype at = rare != b + needle.size() ? rare - b : 0;
      // Each such needle gets a bit of its own. With a shared bit, the high half of one byte and
      // the low half of another would also fire.
      byHigh_[b[at] >> 4] |= nextBit;
      byLow_[b[at] & 0x0F] |= nextBit;
      singles_.push_back({needle, at, at, nextBit});
      nextBit = uint8_t(nextBit << 1);
    } else {
      pairs_.push_back({needle, finder.firstTested(), finder.secondTested(), 0});
    }
  }
}

// Whether the place at `i` holds a control byte, the start of a string
// tested at two bytes, or the seldom byte of a string.
bool ControlOrNeedleScan::placeHolds(const char *d, qsizetype size, qsizetype i) const {
  // For a needle in singles_, `i` is the place of its seldom byte and the start lies `first` bytes
  // earlier; for one in pairs_, `i` is the start itself.
  const auto b = static_cast<unsigned char>(d[i]);
  if (isControlByte(b)) return true;
  for (const Probe &probe : singles_)
    if (b == uchar(probe.needle[probe.first]) && needleAt(d, size, i - probe.first, probe.needle)) return true;
  // The length test comes first because it keeps the reads at both offsets inside the bytes.
  for (const Probe &probe : pairs_)
    if (i + probe.needle.size() <= size && d[i + probe.first] == probe.needle[probe.first] &&
        d[i + probe.second] == probe.needle[probe.second] && needleAt(d, size, i, probe.needle))
      return true;
  return false;
}

// The places of the block at `at` where a test fired, one by one.
bool ControlOrNeedleScan::blockHolds(const char *d, qsizetype size, qsizetype at, uint32_t places) const {
  // Clearing the lowest set bit each turn visits the places in rising order: 0x18 gives offsets 3
  // and 4.
  for (; places != 0; places &= places - 1)
    if (placeHolds(d, size, at + __builtin_ctz(places))) return true;
  return false;
}

#if defined(__x86_64__)
namespace {

// The shuffle looks bytes up within each 128-bit half, so both halves need a copy of the table.
__attribute__((target("avx2"))) __m256i table(const std::array<uint8_t, 16> &t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t.data())));
}

// The places of a block where a string's two tested bytes agree: PAIRS
// strings, their bytes and offsets given.
template <int Pairs>
struct PairTests {
  // With no pairs the arrays still get one element, as C++ has no arrays of length zero.
  __m256i first[Pairs ? Pairs : 1], second[Pairs ? Pairs : 1];
  qsizetype firstAt[Pairs ? Pairs : 1] = {}, secondAt[Pairs ? Pairs : 1] = {};
};

// The places of the block at `at` where a test fires, as bytes not zero.
template <int Pairs>
__attribute__((target("avx2"), always_inline)) inline __m256i firedIn(const char *d, qsizetype at, __m256i byHigh,
                                                                     __m256i byLow, const PairTests<Pairs> &tests) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + at));
  // The shift works on 16-bit units and drags in bits of the neighbouring byte, which the mask
  // removes. The low half is masked too, because the shuffle yields zero for an index with its top
  // bit set.
  __m256i fired = _mm256_and_si256(_mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)),
                                   _mm256_shuffle_epi8(byLow, _mm256_and_si256(x, nibble)));
  for (int k = 0; k < Pairs; ++k) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + at + tests.firstAt[k]));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + at + tests.secondAt[k]));
    fired = _mm256_or_si256(fired, _mm256_and_si256(_mm256_cmpeq_epi8(a, tests.first[k]),
                                                    _mm256_cmpeq_epi8(b, tests.second[k])));
  }
  return fired;
}

// A fired byte may have any class bit set, not just the top one movemask reads. Comparing with
// zero marks the quiet places, and the inversion turns them into the fired ones.
__attribute__((target("avx2"))) uint32_t placesOf(__m256i fired) {
  return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(fired, _mm256_setzero_si256())));
}

// The first block of 32 from `at` on where a test fires, with a bit for
// each place where one did, or where the blocks end (`end`). Two blocks
// are tested a turn while they last.
template <int Pairs>
__attribute__((target("avx2"))) qsizetype firstFiring(const char *d, qsizetype at, qsizetype end, __m256i byHigh,
                                                      __m256i byLow, const PairTests<Pairs> &tests,
                                                      uint32_t &places) {
  for (; at + 64 <= end; at += 64) {
    const __m256i first = firedIn<Pairs>(d, at, byHigh, byLow, tests);
    const __m256i second = firedIn<Pairs>(d, at + 32, byHigh, byLow, tests);
    const __m256i either = _mm256_or_si256(first, second);
    if (_mm256_testz_si256(either, either)) continue;
    // The earlier block must be reported first: the caller resumes after the block it gets, so the
    // other order would skip this one.
    if (!_mm256_testz_si256(first, first)) {
      places = placesOf(first);
      return at;
    }
    places = placesOf(second);
    return at + 32;
  }
  for (; at < end; at += 32) {
    const __m256i fired = firedIn<Pairs>(d, at, byHigh, byLow, tests);
    if (!_mm256_testz_si256(fired, fired)) {
      places = placesOf(fired);
      return at;
    }
  }
  return end;
}

}  // namespace

// Blocks end early enough that a load shifted by a needle offset stays inside: with size 100 and
// longest_ 3, `end` is 96, and the last block, at 64, reads no further than byte 98. Below 32 +
// longest_ bytes there are no blocks. `from` is set when nothing was found, to where the byte loop
// takes over.
template <int Pairs>
__attribute__((target("avx2"))) static bool scanAvx2(const char *d, qsizetype size, qsizetype &from,
                                                     const std::array<uint8_t, 16> &high,
                                                     const std::array<uint8_t, 16> &low, const auto &pairs,
                                                     const auto &blockHolds, qsizetype longest) {
  PairTests<Pairs> tests;
  for (int k = 0; k < Pairs; ++k) {
    tests.first[k] = _mm256_set1_epi8(pairs[size_t(k)].needle[pairs[size_t(k)].first]);
    tests.second[k] = _mm256_set1_epi8(pairs[size_t(k)].needle[pairs[size_t(k)].second]);
    tests.firstAt[k] = pairs[size_t(k)].first;
    tests.secondAt[k] = pairs[size_t(k)].second;
  }
  // every load of a block stays inside the bytes
  const qsizetype end = size - 32 - longest < 0 ? 0 : (size - 32 - longest) / 32 * 32 + 32;
  const __m256i byHigh = table(high), byLow = table(low);
  for (qsizetype at = 0;;) {
    uint32_t places = 0;
    at = firstFiring<Pairs>(d, at, end, byHigh, byLow, tests, places);
    if (at >= end) break;
    if (blockHolds(at, places)) return true;
    // Every marked place of this block was checked against the whole input, including needles that
    // run past the block, so the scan can move on.
    at += 32;
  }
  from = end;
  return false;
}
#endif

bool ControlOrNeedleScan::holdsControlOrNeedle(QByteArrayView bytes) const {
  const char *d = bytes.data();
  const qsizetype size = bytes.size();
  qsizetype from = 0;
#if defined(__x86_64__)
  if (kHaveAvx2) {
    const auto block = [&](qsizetype at, uint32_t places) { return blockHolds(d, size, at, places); };
    bool held = false;
    // The number of pairs is a template argument, so the test loop has a fixed length. Needles
    // tested by the table do not count: two of them and one pair run scanAvx2<1>.
    switch (pairs_.size()) {
      case 0: held = scanAvx2<0>(d, size, from, byHigh_, byLow_, pairs_, block, longest_); break;
      case 1: held = scanAvx2<1>(d, size, from, byHigh_, byLow_, pairs_, block, longest_); break;
      case 2: held = scanAvx2<2>(d, size, from, byHigh_, byLow_, pairs_, block, longest_); break;
      default: held = scanAvx2<3>(d, size, from, byHigh_, byLow_, pairs_, block, longest_); break;
    }
    if (held) return true;
  }
#endif
  // After the blocks at most 31 + longest_ bytes remain. A needle that began before `from` is
  // still found by a seldom byte here, as needleAt looks back to its start.
  for (; from < size; ++from)
    if (placeHolds(d, size, from)) return true;
  return false;
}

}  // namespace koromi::findopen
