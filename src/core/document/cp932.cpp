#include "document/cp932.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace koromi::cp932 {
namespace {

#include "cp932_tables.inc"

constexpr char kUnmappableByte = '?';

// The character of a lead/trail pair, 0 when the pair is not one.
char16_t pairChar(uint8_t lead, uint8_t trail) {
  const int row = kLeadRow[lead];
  const unsigned column = unsigned(trail) - kTrailFirst;  // wraps for trails below 0x40
  if (row < 0 || column >= unsigned(kTrailCount)) return 0;
  return kDoubleByte[row][column];
}

constexpr std::array<bool, 256> leadsOfNonStandardForms() {
  std::array<bool, 256> leads{};
  for (uint16_t code : kNonStandardForms) leads[code >> 8] = true;
  return leads;
}
constexpr std::array<bool, 256> kLeadOfNonStandardForm = leadsOfNonStandardForms();

bool isNonStandardForm(uint16_t code) {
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
struct EncodeTable {
  std::array<uint16_t, 0x10000> code{};

  EncodeTable() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (char16_t c = kSingleHigh[b - 0x80]) code[c] = uint16_t(b);
      code[kInvalidByteBase + b] = uint16_t(b);
    }
    for (int lead = 0; lead < 256; ++lead) {
      if (kLeadRow[lead] < 0) continue;
      for (int column = 0; column < kTrailCount; ++column) {
        const char16_t c = kDoubleByte[kLeadRow[lead]][column];
        const uint16_t pair = uint16_t(lead << 8 | (kTrailFirst + column));
        if (c && !isNonStandardForm(pair)) code[c] = pair;
      }
    }
    for (auto [jis, microsoft] : kLookAlikes) code[jis] = code[microsoft];
  }
};

const EncodeTable &encodeTable() {
  static const EncodeTable table;
  return table;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr uint64_t kHighBitOfEachByte = 0x8080808080808080ULL;
constexpr uint64_t kNonAsciiOfEachUnit = 0xFF80FF80FF80FF80ULL;

// Copies the ASCII bytes at p (as many as come in whole blocks of 8) to o.
void widenAsciiRun(const uint8_t *&p, const uint8_t *end, char16_t *&o) {
  while (end - p >= 8) {
    uint64_t block;
    std::memcpy(&block, p, 8);
    if (block & kHighBitOfEachByte) return;
    for (int k = 0; k < 8; ++k) o[k] = p[k];
    p += 8;
    o += 8;
  }
}

// Copies the ASCII units at s (in whole blocks of 4) to o.
void narrowAsciiRun(const char16_t *&s, const char16_t *end, char *&o) {
  while (end - s >= 4) {
    uint64_t block;
    std::memcpy(&block, s, 8);
    if (block & kNonAsciiOfEachUnit) return;
    for (int k = 0; k < 4; ++k) o[k] = char(s[k]);
    s += 4;
    o += 4;
  }
}

// The remembered forms in text order, sorted only if the caller's are not.
std::span<const AltForm> inTextOrder(std::span<const AltForm> forms, std::vector<AltForm> &sorted) {
  const auto byPos = [](const AltForm &a, const AltForm &b) { return a.pos < b.pos; };
  if (std::is_sorted(forms.begin(), forms.end(), byPos)) return forms;
  sorted.assign(forms.begin(), forms.end());
  std::stable_sort(sorted.begin(), sorted.end(), byPos);
  return sorted;
}

}  // namespace

void decodeAppend(const char *data, qsizetype size, QString &out,
                  std::vector<AltForm> *altForms) {
  if (size <= 0) return;
  const qsizetype start = out.size();
  out.resize(start + size);  // never more units than bytes
  char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
  char16_t *o = begin + start;
  const auto *p = reinterpret_cast<const uint8_t *>(data);
  const uint8_t *const end = p + size;
  while (p < end) {
    widenAsciiRun(p, end, o);
    if (p == end) break;
    const uint8_t b = *p;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    if (const char16_t c = kSingleHigh[b - 0x80]) {
      *o++ = c;
      ++p;
      continue;
    }
    if (end - p >= 2) {
      if (const char16_t c = pairChar(b, p[1])) {
        const uint16_t pair = uint16_t(b << 8 | p[1]);
        if (altForms && isNonStandardForm(pair)) altForms->push_back({o - begin, pair});
        *o++ = c;
        p += 2;
        continue;
      }
    }
    *o++ = char16_t(kInvalidByteBase + b);  // kept as is; the next byte starts afresh
    ++p;
  }
  out.resize(o - begin);
}

QString decode(QByteArrayView bytes) {
  QString text;
  decodeAppend(bytes.data(), bytes.size(), text);
  return text;
}

EncodeResult encode(QStringView text, std::span<const AltForm> altForms) {
  const auto &table = encodeTable().code;
  std::vector<AltForm> sortedForms;
  const std::span<const AltForm> forms = inTextOrder(altForms, sortedForms);
  auto form = forms.begin();

  EncodeResult result;
  result.bytes.resize(2 * text.size());  // never more than two bytes a unit
  char *const begin = result.bytes.data();
  char *o = begin;
  const char16_t *const textBegin = text.utf16();
  const char16_t *const end = textBegin + text.size();
  const char16_t *s = textBegin;
  while (s < end) {
    narrowAsciiRun(s, end, o);
    if (s == end) break;
    const char16_t c = *s;
    if (c < 0x80) {
      *o++ = char(c);
      ++s;
      continue;
    }
    const qsizetype pos = s - textBegin;
    while (form != forms.end() && form->pos < pos) ++form;
    if (form != forms.end() && form->pos == pos && pairChar(form->bytes >> 8, form->bytes & 0xFF) == c) {
      *o++ = char(form->bytes >> 8);
      *o++ = char(form->bytes & 0xFF);
      ++s;
      continue;
    }
    const bool pair = isHighSurrogate(c) && end - s >= 2 && isLowSurrogate(s[1]);
    const uint16_t code = pair ? 0 : table[c];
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
    *o++ = char(code & 0xFF);
    ++s;
  }
  result.bytes.resize(o - begin);
  return result;
}

}  // namespace koromi::cp932
