/*
 * Converts between EUC-JP bytes and UTF-16 text, keeping a byte that starts no valid sequence as a
 * unit of its own, kInvalidByteBase plus the byte. Decoding, validation and the encoder's checks
 * share readAt() as the judge of what a sequence is. The encoder looks units up in a table built
 * from the decoding tables on first use. Sequences listed as non-standard are reported by
 * decodeAppend() as AltForms, and encode() writes them again when given that list.
 */
#include "core/document/eucjp.h"

#include "core/document/asciiblock.h"

#include <algorithm>
#include <array>
#include <memory>

namespace koromi::eucjp {
namespace {

#include "core/document/eucjp_tables.inc"

using cp932::AltForm;
using cp932::EncodeResult;
using cp932::kInvalidByteBase;

constexpr uint8_t kKanaShift = 0x8E;
constexpr uint8_t kSupplementShift = 0x8F;

bool isCell(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }
// Tables are laid out row by row: the pair A4 A2 is at 3 * kCells + 1. Both bytes must have passed
// isCell().
int cellIndex(uint8_t row, uint8_t cell) { return (row - 0xA1) * kCells + (cell - 0xA1); }

// The character of the sequence at p and its length, or {0, 0}.
struct Read {
  char16_t unit;
  int length;
};

// Needs p < end. An ASCII byte also gives {0, 0}, so callers that accept ASCII handle it first.
Read readAt(const uint8_t *p, const uint8_t *end) {
  const uint8_t b = p[0];
  if (isCell(b)) {
    // A zero entry is an unassigned cell, so a pair with both bytes in range can still be no
    // sequence.
    if (end - p >= 2 && isCell(p[1]))
      if (const char16_t c = kEucDoubleByte[cellIndex(b, p[1])]) return {c, 2};
    return {0, 0};
  }
  if (b == kKanaShift) {
    if (end - p >= 2 && p[1] >= 0xA1 && p[1] <= 0xDF) return {kEucKana[p[1] - 0xA1], 2};
    return {0, 0};
  }
  if (b == kSupplementShift && end - p >= 3 && isCell(p[1]) && isCell(p[2]))
    if (const char16_t c = kEucSupplement[cellIndex(p[1], p[2])]) return {c, 3};
  return {0, 0};
}

// Packs the bytes with the first one highest, so 8F A2 AF becomes 0x8FA2AF; put() is the reverse.
quint32 codeAt(const uint8_t *p, int length) {
  quint32 code = 0;
  for (int i = 0; i < length; ++i) code = code << 8 | p[i];
  return code;
}

// The binary search relies on the table being in ascending order.
bool isNonStandardForm(quint32 code) {
  return std::binary_search(std::begin(kEucNonStandardForms), std::end(kEucNonStandardForms), code);
}

// The JIS forms and the Microsoft forms of the same characters: where EUC-JP
// holds only one of a pair, the other is written with its bytes.
constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
    {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
};

using CodeTable = std::array<quint32, 0x10000>;

std::unique_ptr<CodeTable> buildCodes() {
  auto codes = std::make_unique<CodeTable>();
  CodeTable &code = *codes;
  // Zero stands for "no code". U+0000 has the code 0 too, so encode() must take units below 0x80
  // before it looks at the table.
  code.fill(0);
  for (int u = 0; u < 0x80; ++u) code[u] = quint32(u);
  for (int b = 0x80; b <= 0xFF; ++b) code[kInvalidByteBase + b] = quint32(b);
  auto add = [&](char16_t unit, quint32 bytes) {
    // Leaving out the non-standard sequences keeps them from replacing the standard code of the
    // same character; they are written only through an AltForm.
    if (unit && !isNonStandardForm(bytes)) code[unit] = bytes;
  };
  for (int row = 0; row < kCells; ++row) {
    for (int cell = 0; cell < kCells; ++cell) {
      const quint32 pair = quint32(0xA1 + row) << 8 | quint32(0xA1 + cell);
      add(kEucDoubleByte[row * kCells + cell], pair);
      add(kEucSupplement[row * kCells + cell], 0x8F0000 | pair);
    }
  }
  for (int b = 0xA1; b <= 0xDF; ++b) add(kEucKana[b - 0xA1], 0x8E00 | quint32(b));
  // Runs after all tables are in, so that a character with bytes of its own keeps them and only a
  // missing half of a pair borrows. If both are missing, both stay 0.
  for (auto [jis, microsoft] : kLookAlikes) {
    if (!code[jis]) code[jis] = code[microsoft];
    if (!code[microsoft]) code[microsoft] = code[jis];
  }
  return codes;
}

const CodeTable &codes() {
  // Built once, at the first call; initialization of a function's static is thread-safe.
  static const std::unique_ptr<CodeTable> table = buildCodes();
  return *table;
}

int lengthOf(quint32 code) { return code > 0xFFFF ? 3 : code > 0xFF ? 2 : 1; }

char *put(char *o, quint32 code) {
  // Highest byte first: for 0x8FA2AF the shifts are 16, 8 and 0.
  for (int shift = 8 * (lengthOf(code) - 1); shift >= 0; shift -= 8) *o++ = char(code >> shift & 0xFF);
  return o;
}

// A kept byte reads back as itself only when it starts no valid sequence
// with the bytes written after it.
void countJoiningBytes(std::span<const cp932::KeptByte> kept, QByteArrayView written, EncodeResult &result) {
  // Checks the finished output, since what follows a kept byte decides. A kept A4 written before
  // A4 A2 would read back as the pair A4 A4, so it counts as joining.
  const auto *bytes = reinterpret_cast<const uint8_t *>(written.data());
  const uint8_t *const end = bytes + written.size();
  for (const cp932::KeptByte &k : kept) {
    if (readAt(bytes + k.offset, end).length == 0) continue;
    if (result.joiningCount++ == 0) result.firstJoiningPos = k.pos;
  }
}

}  // namespace

quint32 codeOf(char16_t unit) { return codes()[unit]; }

void decodeAppend(const char *data, qsizetype size, QString &out, std::vector<AltForm> *altForms) {
  if (size <= 0) return;
  // Text already in `out` stays in front, and AltForm positions count from the start of `out`, not
  // of the appended part.
  const qsizetype start = out.size();
  out.resize(start + size);  // never more units than bytes
  char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
  char16_t *o = begin + start;
  const auto *p = reinterpret_cast<const uint8_t *>(data);
  const uint8_t *const end = p + size;
  while (p < end) {
    if (*p < 0x80) {
      if (end - p >= 16)
        document::ascii::copyAsciiBlock(p, o);  // room: o never runs ahead of p
      else
        *o++ = *p++;
      continue;
    }
    // A sequence cut off by the end of the data is invalid here, so its lead byte is kept as a
    // single unit. Data handed over in parts must therefore be split between sequences.
    const Read read = readAt(p, end);
    if (read.length == 0) {
      *o++ = char16_t(kInvalidByteBase + *p++);  // kept as is; the next byte starts afresh
      continue;
    }
    if (altForms && read.length > 1 && isNonStandardForm(codeAt(p, read.length)))
      altForms->push_back({o - begin, codeAt(p, read.length)});
    *o++ = read.unit;
    p += read.length;
  }
  out.resize(o - begin);
}

// Gives 0 when no valid sequence starts at p, which must be before end.
int sequenceLength(const unsigned char *p, const unsigned char *end) {
  return *p < 0x80 ? 1 : readAt(p, end).length;
}

// Gives the offset of the first byte that starts no valid sequence, or -1 when there is none, as
// for empty input.
qsizetype firstInvalidByte(QByteArrayView bytes) {
  const auto *const begin = reinterpret_cast<const uint8_t *>(bytes.data());
  const uint8_t *const end = begin + bytes.size();
  for (const uint8_t *p = begin; p < end;) {
    if (*p < 0x80) {
      ++p;
      while (end - p >= 8 && document::ascii::isAsciiWord(p)) p += 8;
      continue;
    }
    const int length = readAt(p, end).length;
    if (length == 0) return p - begin;
    p += length;
  }
  return -1;
}

EncodeResult encode(QStringView text, std::span<const AltForm> altForms) {
  const CodeTable &code = codes();
  // This cursor only moves forward, so altForms must be in ascending order of position.
  auto form = altForms.begin();
  std::vector<cp932::KeptByte> kept;
  EncodeResult result;
  result.bytes.resize(3 * text.size());  // never more than three bytes a unit
  char *const begin = result.bytes.data();
  char *o = begin;
  const char16_t *const textBegin = text.utf16();
  const char16_t *const end = textBegin + text.size();
  for (const char16_t *s = textBegin; s < end; ++s) {
    const char16_t c = *s;
    if (c < 0x80) {
      *o++ = char(c);
      continue;
    }
    const qsizetype pos = s - textBegin;
    while (form != altForms.end() && form->pos < pos) ++form;
    if (form != altForms.end() && form->pos == pos && codeOf(c) && form->bytes > 0xFF) {
      // the remembered form, when it still reads as this character
      char bytes[3];
      const int length = int(put(bytes, form->bytes) - bytes);
      const auto *b = reinterpret_cast<const uint8_t *>(bytes);
      // An AltForm that does not read back as exactly this character, over its full length, is
      // ignored and the table's code is written instead.
      if (readAt(b, b + length).unit == c && readAt(b, b + length).length == length) {
        o = put(o, form->bytes);
        continue;
      }
    }
    // A surrogate pair is one character: it counts once as unmappable and gives one '?', and its
    // second unit is skipped.
    const bool pair = QChar::isHighSurrogate(c) && end - s >= 2 && QChar::isLowSurrogate(s[1]);
    const quint32 bytes = pair ? 0 : code[c];
    if (bytes == 0) {
      if (result.unmappableCount++ == 0) {
        result.firstUnmappablePos = pos;
        result.firstUnmappable = pair ? QChar::surrogateToUcs4(c, s[1]) : c;
      }
      *o++ = '?';
      if (pair) ++s;
      continue;
    }
    // Recorded before put() moves o, so the offset is that of the kept byte itself.
    if (c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF) kept.push_back({pos, o - begin});
    o = put(o, bytes);
  }
  countJoiningBytes(kept, QByteArrayView(begin, o - begin), result);
  result.bytes.resize(o - begin);
  return result;
}

}  // namespace koromi::eucjp
