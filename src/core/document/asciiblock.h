#pragma once
// Copying runs of ASCII between 8-bit and 16-bit text, a block at a time,
// shared by the CP932 and the UTF-8 converters.

#include <bit>
#include <cstdint>
#include <cstring>

namespace koromi::document::ascii {

// How many of the leading `bits`-wide lanes of a word loaded from memory are
// clear, given a word with a lane that is not.
inline int leadingClearLanes(uint64_t word, int bits) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(word) / bits;
  else
    return std::countl_zero(word) / bits;
}

// Whether the 8 bytes at p are all ASCII.
inline bool isAsciiWord(const uint8_t *p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// Copies the ASCII characters that start at `from`, at least one, to `to`,
// widening or narrowing each. A whole block of 16 is converted before the
// first non-ASCII one is looked for, so the caller needs 16 characters of
// input and room for 16 of output.
template <typename From, typename To>
inline void copyAsciiBlock(const From *&from, To *&to) {
  constexpr int kLanes = 16;
  constexpr int kLaneBits = 8 * sizeof(From);
  constexpr uint64_t kNonAsciiBits = sizeof(From) == 1 ? 0x8080808080808080ULL : 0xFF80FF80FF80FF80ULL;
  typedef From In __attribute__((vector_size(kLanes * sizeof(From))));
  typedef To Out __attribute__((vector_size(kLanes * sizeof(To))));
  In in;
  std::memcpy(&in, from, sizeof in);
  const Out out = __builtin_convertvector(in, Out);
  std::memcpy(to, &out, sizeof out);

  uint64_t words[sizeof in / 8];
  std::memcpy(words, from, sizeof words);
  int count = 0;
  for (uint64_t word : words) {
    if (const uint64_t nonAscii = word & kNonAsciiBits) {
      count += leadingClearLanes(nonAscii, kLaneBits);
      break;
    }
    count += 64 / kLaneBits;
  }
  from += count;
  to += count;
}

}  // namespace koromi::document::ascii
