#pragma once
// ISO-2022-JP: 7-bit text that switches between ASCII (ESC ( B), JIS X 0201
// Roman (ESC ( J), JIS X 0201 katakana (ESC ( I) and JIS X 0208 (ESC $ B, or
// ESC $ @) by escape sequences.
//
// Writing switches only where a character needs it and goes back to ASCII
// before every control character and at the end, as the common converters
// do. Reading tells whether the bytes are in exactly that shape: only such a
// file is taken for ISO-2022-JP, so an unedited save gives its bytes back.

#include "core/document/cp932.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace koromi::iso2022jp {

// What reading has seen so far; carried from one piece of a file to the next.
struct ReadState {
  int mode = 0;          // the character set in use
  int escapeLength = 0;  // bytes of an escape sequence read so far
  char escape[3] = {};
  int lead = -1;         // the first byte of a JIS X 0208 pair
  bool designated = false;  // any escape sequence seen
  bool invalid = false;     // a byte read as invalid
  bool canonical = true;    // written as this program writes
  int emptyDesignation = -1;  // the set an escape named while no character followed yet
};

// Decodes and appends to `out`, a byte that reads as nothing valid as
// U+DC00 + its value. `finish` ends the file: a pending escape or lead byte
// is kept as invalid.
void decodeAppend(QByteArrayView bytes, QString &out, ReadState &state);
void finish(QString &out, ReadState &state);

// Whether all of bytes, read as a whole, are ISO-2022-JP in this program's
// shape, with at least one escape sequence.
bool isCanonical(QByteArrayView bytes);

// Characters it cannot hold are written as '?' and counted.
cp932::EncodeResult encode(QStringView text);

}  // namespace koromi::iso2022jp
