#pragma once
// Exact Shift-JIS (code page 932, as Windows defines it) conversion.
//
// Bytes 0x00-0x7F map to themselves. A byte that is not part of a valid
// CP932 character reads as U+DC00 + its value (a lone low surrogate) and is
// written back as that same byte, so no file loses a byte by being read.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace koromi::cp932 {

// A byte b that is no valid character reads as the unit kInvalidByteBase + b.
inline constexpr char16_t kInvalidByteBase = 0xDC00;

// CP932 holds 398 characters twice (NEC-selected IBM extensions ED40-EEFC,
// NEC row 13 8790-879C, IBM FA4A-FA5B). Reading decodes either form to the
// same character; an AltForm remembers that the file used the form that
// encoding would not pick, so an unedited file writes back byte for byte.
struct AltForm {
  qsizetype pos;  // index of the character in the decoded text (UTF-16 units)
  quint32 bytes;  // the bytes the file used, lead byte highest
};

// Decodes `size` bytes and appends them to `out`. When `altForms` is given,
// each character read in its non-standard duplicate form is recorded there,
// with its position counted in `out` after appending. Decoding writes
// straight into `out`, which may keep up to `size` units of spare capacity.
void decodeAppend(const char *data, qsizetype size, QString &out,
                  std::vector<AltForm> *altForms = nullptr);

QString decode(QByteArrayView bytes);

// The same into memory the caller owns: writes the units of `size` bytes
// (never more than `size`) at `out`, never at or past `outEnd`, and returns
// the end of what it wrote. Positions of `altForms` count from `textBegin`.
char16_t *decodeInto(const char *data, qsizetype size, char16_t *out, const char16_t *outEnd,
                     const char16_t *textBegin, std::vector<AltForm> *altForms = nullptr);

// How many units decoding `size` bytes gives, without decoding them.
qsizetype decodedLength(const char *data, qsizetype size);

struct EncodeResult {
  QByteArray bytes;
  // Characters (code points) that CP932 cannot hold; each was written as '?'.
  qsizetype unmappableCount = 0;
  qsizetype firstUnmappablePos = -1;  // UTF-16 index of the first one
  char32_t firstUnmappable = 0;
  // Kept invalid bytes (U+DC80-U+DCFF) that, written as they are, would read
  // back joined with the byte behind them into another character.
  qsizetype joiningCount = 0;
  qsizetype firstJoiningPos = -1;  // UTF-16 index of the first one
};

// A kept invalid byte: its index in the text and its offset in the bytes.
struct KeptByte {
  qsizetype pos;
  qsizetype offset;
};

// Asks for 2 MiB pages for a fresh output buffer of many megabytes: faulting
// it in 4 KiB pages costs as much as the converting itself.
void preferHugePages(void *buffer, size_t bytes);

// The offset of the first byte that decoding would keep as invalid, or -1.
qsizetype firstInvalidByte(QByteArrayView bytes);

// The bytes encoding writes for a unit (lead byte in the high half), 0 for
// a unit CP932 cannot hold; ASCII gives itself.
quint16 codeOf(char16_t unit);

// Encodes text. Characters that differ only between the JIS and the Microsoft
// mappings (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC, U+2014) are
// written as their CP932 look-alikes; each `altForms` entry whose position
// still holds a duplicated character is written in the remembered form; new
// text gets the standard form. Lone surrogates U+DC80-U+DCFF give their byte.
// A kept byte that the next byte written would join into a character is
// counted in the result and still written as it is.
// Any other character, a surrogate pair or another lone surrogate included,
// is written as '?' and counted in the result; nothing is dropped. U+00A5
// and U+203E are such characters: the bytes 5C and 7E read back as '\' and
// '~', so writing them would change the text unseen.
EncodeResult encode(QStringView text, std::span<const AltForm> altForms = {});

}  // namespace koromi::cp932
