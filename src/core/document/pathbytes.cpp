/*
 * Converts file names between raw bytes and UTF-16 in both directions. Reading tries a strict
 * UTF-8 decode at each offset and escapes a single byte where that fails; writing undoes each
 * case. The round trip is exact because the decoder refuses every spelling that appendUtf8 would
 * not produce.
 */
#include "core/document/pathbytes.h"

namespace koromi::document {
namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at data[0..size), or 0 when there is
// none. Overlong forms, surrogates and values above U+10FFFF are invalid.
int validSequenceLength(const unsigned char *data, qsizetype size, char32_t &cp) {
  const unsigned char b0 = data[0];
  int length;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
    length = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (size < length) return 0;
  for (int i = 1; i < length; ++i) {
    if (!isContinuation(data[i])) return 0;
    cp = (cp << 6) | (data[i] & 0x3F);
  }
  // Longer overlong forms show up here: E0 80 AF decodes to 0x2F, below the minimum of 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void appendUtf8(QByteArray &out, char32_t cp) {
  if (cp < 0x80) {
    out.append(char(cp));
  } else if (cp < 0x800) {
    out.append(char(0xC0 | (cp >> 6)));
    out.append(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.append(char(0xE0 | (cp >> 12)));
    out.append(char(0x80 | ((cp >> 6) & 0x3F)));
    out.append(char(0x80 | (cp & 0x3F)));
  } else {
    out.append(char(0xF0 | (cp >> 18)));
    out.append(char(0x80 | ((cp >> 12) & 0x3F)));
    out.append(char(0x80 | ((cp >> 6) & 0x3F)));
    out.append(char(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

QString pathFromBytes(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    char32_t cp = 0;
    const int length = validSequenceLength(data + i, size - i, cp);
    if (length == 0) {
      // Bytes below 0x80 always decode, so this gives U+DC80 to U+DCFF. Only one byte is skipped,
      // so a valid sequence right behind it is still found.
      out.append(QChar(char16_t(0xDC00 + data[i])));
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      out.append(QChar(char16_t(cp)));
    } else {
      out.append(QChar(QChar::highSurrogate(cp)));
      out.append(QChar(QChar::lowSurrogate(cp)));
    }
    i += length;
  }
  return out;
}

QByteArray pathToBytes(QStringView path) {
  QByteArray out;
  out.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t u = path[i].unicode();
    // Pairs must be tested before escaped bytes: U+10080 is D800 DC80, whose low half alone would
    // be written as the byte 0x80.
    if (QChar::isHighSurrogate(u) && i + 1 < path.size() &&
        QChar::isLowSurrogate(path[i + 1].unicode())) {
      appendUtf8(out, QChar::surrogateToUcs4(u, path[i + 1].unicode()));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out.append(char(u - 0xDC00));
    } else if (QChar::isSurrogate(u)) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace koromi::document
