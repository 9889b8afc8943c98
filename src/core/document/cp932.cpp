#include "core/document/cp932.h"

#include "core/document/asciiblock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace koromi::cp932 {
namespace {

#include "core/document/cp932_tables.inc"

constexpr char kUnmappableByte = '?';

// The character of every byte pair, 0 where the pair is none, so that
// looking a pair up takes one load and no branch.
constexpr std::array<char16_t, 0x10000> pairTable() {
  std::array<char16_t, 0x10000> table{};
  for (int lead = 0; lead < 256; ++lead) {
    if (kLeadRow[lead] < 0) continue;
    for (int column = 0; column < kTrailCount; ++column)
      table[lead << 8 | (kTrailFirst + column)] = kDoubleByte[kLeadRow[lead]][column];
  }
  return table;
}
constexpr std::array<char16_t, 0x10000> kPairs = pairTable();

constexpr std::array<bool, 256> leadsOfNonStandardForms() {
  std::array<bool, 256> leads{};
  for (uint16_t code : kNonStandardForms) leads[code >> 8] = true;
  return leads;
}
constexpr std::array<bool, 256> kLeadOfNonStandardForm = leadsOfNonStandardForms();

constexpr bool isNonStandardForm(uint16_t code) {
  return kLeadOfNonStandardForm[code >> 8] &&
         std::binary_search(std::begin(kNonStandardForms), std::end(kNonStandardForms), code);
}

// Characters that Unicode also has in a JIS form: each JIS form is written
// with the bytes of its Microsoft twin, which reading then gives back.
constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
    {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
};

// Bytes for every UTF-16 unit: a single byte below 0x100, a lead/trail pair
// above, 0 for units CP932 cannot hold (ASCII is handled before lookup).
constexpr std::array<uint16_t, 0x10000> encodeTable() {
  std::array<uint16_t, 0x10000> code{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (char16_t c = kSingleHigh[b - 0x80]) code[c] = uint16_t(b);
    code[kInvalidByteBase + b] = uint16_t(b);
  }
  for (int pair = 0x8000; pair < 0x10000; ++pair)
    if (const char16_t c = kPairs[pair]; c && !isNonStandardForm(uint16_t(pair))) code[c] = uint16_t(pair);
  for (auto [jis, microsoft] : kLookAlikes) code[jis] = code[microsoft];
  return code;
}
constexpr std::array<uint16_t, 0x10000> kBytesOf = encodeTable();

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void preferHugePages(void *buffer, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  if (bytes < 4 * kHugePage) return;
  const uintptr_t first = (uintptr_t(buffer) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (uintptr_t(buffer) + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)bytes;
#endif
}

namespace {

// The remembered forms in text order, sorted only if the caller's are not.
std::span<const AltForm> inTextOrder(std::span<const AltForm> forms, std::vector<AltForm> &sorted) {
  const auto byPos = [](const AltForm &a, const AltForm &b) { return a.pos < b.pos; };
  if (std::is_sorted(forms.begin(), forms.end(), byPos)) return forms;
  sorted.assign(forms.begin(), forms.end());
  std::stable_sort(sorted.begin(), sorted.end(), byPos);
  return sorted;
}

// A kept byte reads back as itself only when it is no character alone and
// forms no pair with the byte written after it.
void countJoiningBytes(std::span<const KeptByte> kept, QByteArrayView written, EncodeResult &result) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(written.data());
  for (const KeptByte &k : kept) {
    const uint8_t b = bytes[k.offset];
    const bool last = k.offset + 1 == written.size();
    if (!kSingleHigh[b - 0x80] && (last || !kPairs[uint16_t(b << 8 | bytes[k.offset + 1])])) continue;
    if (result.joiningCount++ == 0) result.firstJoiningPos = k.pos;
  }
}

}  // namespace

char16_t *decodeInto(const char *data, qsizetype size, char16_t *o, const char16_t *outEnd,
                     const char16_t *textBegin, std::vector<AltForm> *altForms) {
  const auto *p = reinterpret_cast<const uint8_t *>(data);
  const uint8_t *const end = p + size;
  while (p < end) {
    const uint8_t b = *p;
    if (b < 0x80) {
      if (end - p >= 16 && outEnd - o >= 16)  // a block writes 16 units, whatever it keeps
        document::ascii::copyAsciiBlock(p, o);
      else
        *o++ = *p++;
      continue;
    }
    if (end - p >= 2) {  // pairs first: they are the common case
      const uint16_t pair = uint16_t(b << 8 | p[1]);
      if (const char16_t c = kPairs[pair]) {
        if (altForms && isNonStandardForm(pair)) altForms->push_back({o - textBegin, pair});
        *o++ = c;
        p += 2;
        continue;
      }
    }
    if (const char16_t c = kSingleHigh[b - 0x80]) {
      *o++ = c;
      ++p;
      continue;
    }
    *o++ = char16_t(kInvalidByteBase + b);  // kept as is; the next byte starts afresh
    ++p;
  }
  return o;
}

// Every byte gives one unit but the second byte of a pair.
qsizetype decodedLength(const char *data, qsizetype size) {
  const auto *p = reinterpret_cast<const uint8_t *>(data);
  const uint8_t *const end = p + size;
  qsizetype pairs = 0;
  while (p < end) {
    const uint8_t b = *p;
    if (b < 0x80) {
      ++p;
      while (end - p >= 8 && document::ascii::isAsciiWord(p)) p += 8;
    } else if (end - p >= 2 && kPairs[uint16_t(b << 8 | p[1])]) {
      ++pairs;
      p += 2;
    } else {
      ++p;
    }
  }
  return size - pairs;
}

void decodeAppend(const char *data, qsizetype size, QString &out,
                  std::vector<AltForm> *altForms) {
  if (size <= 0) return;
  const qsizetype start = out.size();
  out.resize(start + size);  // never more units than bytes
  char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
  preferHugePages(begin + start, size * sizeof(char16_t));
  out.resize(decodeInto(data, size, begin + start, begin + start + size, begin, altForms) - begin);
}

qsizetype firstInvalidByte(QByteArrayView bytes) {
  const auto *const begin = reinterpret_cast<const uint8_t *>(bytes.data());
  const uint8_t *const end = begin + bytes.size();
  for (const uint8_t *p = begin; p < end;) {
    const uint8_t b = *p;
    if (b < 0x80) {
      ++p;
      while (end - p >= 8 && document::ascii::isAsciiWord(p)) p += 8;
    } else if (end - p >= 2 && kPairs[uint16_t(b << 8 | p[1])]) {
      p += 2;
    } else if (kSingleHigh[b - 0x80]) {
      ++p;
    } else {
      return p - begin;
    }
  }
  return -1;
}

quint16 codeOf(char16_t unit) { return unit < 0x80 ? unit : kBytesOf[unit]; }

QString decode(QByteArrayView bytes) {
  QString text;
  decodeAppend(bytes.data(), bytes.size(), text);
  return text;
}

EncodeResult encode(QStringView text, std::span<const AltForm> altForms) {
  std::vector<AltForm> sortedForms;
  const std::span<const AltForm> forms = inTextOrder(altForms, sortedForms);
  auto form = forms.begin();
  std::vector<KeptByte> kept;

  EncodeResult result;
  result.bytes.resize(2 * text.size());  // never more than two bytes a unit
  char *const begin = result.bytes.data();
  char *o = begin;
  preferHugePages(begin, size_t(result.bytes.size()));
  const char16_t *const textBegin = text.utf16();
  const char16_t *const end = textBegin + text.size();
  const char16_t *s = textBegin;
  while (s < end) {
    const char16_t c = *s;
    if (c < 0x80) {
      if (end - s >= 16)
        document::ascii::copyAsciiBlock(s, o);  // room: two bytes are reserved per unit
      else
        *o++ = char(*s++);
      continue;
    }
    const qsizetype pos = s - textBegin;
    while (form != forms.end() && form->pos < pos) ++form;
    if (form != forms.end() && form->pos == pos && form->bytes <= 0xFFFF && kPairs[form->bytes] == c) {
      *o++ = char(form->bytes >> 8);
      *o++ = char(form->bytes & 0xFF);
      ++s;
      continue;
    }
    const bool pair = isHighSurrogate(c) && end - s >= 2 && isLowSurrogate(s[1]);
    const uint16_t code = pair ? 0 : kBytesOf[c];
    if (code == 0) {
      if (result.unmappableCount++ == 0) {
        result.firstUnmappablePos = pos;
        result.firstUnmappable = pair ? char32_t(0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00)) : c;
      }
      *o++ = kUnmappableByte;
      s += pair ? 2 : 1;
      continue;
    }
    if (code > 0xFF) *o++ = char(code >> 8);
    if (c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF) kept.push_back({pos, o - begin});
    *o++ = char(code & 0xFF);
    ++s;
  }
  countJoiningBytes(kept, QByteArrayView(begin, o - begin), result);
  result.bytes.resize(o - begin);
  return result;
}

}  // namespace koromi::cp932
