#pragma once
// EUC-JP as the common converters read it: JIS X 0208 with the NEC row 13
// and the user rows, half-width katakana after 8E, JIS X 0212 with the IBM
// rows after 8F. As with CP932, a byte that is part of no valid sequence
// reads as U+DC00 + its value and is written back as that byte.

#include "core/document/cp932.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace koromi::eucjp {

// Decodes and appends to `out`; a character read in the form encoding would
// not pick (a few NEC and IBM characters are held twice) is recorded in
// `altForms`, its bytes in the low three bytes of AltForm::bytes.
void decodeAppend(const char *data, qsizetype size, QString &out,
                  std::vector<cp932::AltForm> *altForms = nullptr);

// The offset of the first byte that decoding would keep as invalid, or -1.
qsizetype firstInvalidByte(QByteArrayView bytes);

// How many bytes the reader takes as the character at p, the bytes ending
// at `end`: 1 for an ASCII byte, 2 or 3 for a valid sequence, 0 for a byte
// it keeps as invalid.
int sequenceLength(const unsigned char *p, const unsigned char *end);

// Encodes text: remembered forms where they still hold their character,
// the JIS and Microsoft look-alikes with each other's bytes, kept bytes as
// they were; any other character EUC-JP cannot hold is written as '?' and
// counted, as cp932::encode does.
cp932::EncodeResult encode(QStringView text, std::span<const cp932::AltForm> altForms = {});

// The EUC-JP bytes of a unit as one number (lead byte highest), 0 for none.
quint32 codeOf(char16_t unit);

}  // namespace koromi::eucjp
