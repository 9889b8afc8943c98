#include "findopen/linepieces.h"

#include "findopen/bytesforms.h"

#include <algorithm>

namespace koromi::findopen {
namespace {

// Bytes below 0x40 are never the second byte of a pair, so decoding is at a
// character boundary right behind one. How far back to look for one before
// walking the characters from the known boundary.
constexpr qsizetype kResyncLookBack = 1024;

bool isResyncByte(char b) { return static_cast<unsigned char>(b) < 0x40; }

qsizetype resyncPointBefore(QByteArrayView bytes, qsizetype known, qsizetype pos) {
  const qsizetype limit = std::max(known, pos - kResyncLookBack);
  for (qsizetype i = pos; i > limit; --i)
    if (isResyncByte(bytes[i - 1])) return i;
  return known;
}

bool isHalfWidthKana(char16_t u) { return u >= 0xFF66 && u <= 0xFF9D; }
bool isSoundMark(char16_t u) { return u == 0xFF9E || u == 0xFF9F; }

// The comparison reads a half-width kana and the mark after it as one
// voiced kana, so a piece must not end or begin between them.
qsizetype keepKanaWithMark(QByteArrayView bytes, qsizetype known, qsizetype cut) {
  if (cut <= known || cut >= bytes.size()) return cut;
  const auto mark = static_cast<unsigned char>(bytes[cut]);
  if (mark != 0xDE && mark != 0xDF) return cut;
  const qsizetype before = boundaryAtOrBefore(bytes, known, cut - 1);
  const auto kana = static_cast<unsigned char>(bytes[before]);
  return cut - before == 1 && kana >= 0xA6 && kana <= 0xDD ? before : cut;
}

}  // namespace

qsizetype textCutAtOrBefore(QStringView text, qsizetype pos) {
  if (pos <= 0 || pos >= text.size()) return pos;
  if (text[pos].isLowSurrogate() && text[pos - 1].isHighSurrogate()) return pos - 1;
  if (isSoundMark(text[pos].unicode()) && isHalfWidthKana(text[pos - 1].unicode())) return pos - 1;
  return pos;
}

qsizetype boundaryAtOrBefore(QByteArrayView bytes, qsizetype known, qsizetype pos) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype p = resyncPointBefore(bytes, known, pos);
  while (p < pos && p + 1 < size) {
    const qsizetype step = cp932forms::isPair(b[p], b[p + 1]) ? 2 : 1;
    if (p + step > pos) break;
    p += step;
  }
  return p;
}

PieceCut cutLongLine(QByteArrayView held, qsizetype start, qsizetype overlap) {
  const qsizetype end = keepKanaWithMark(held, start, boundaryAtOrBefore(held, start, held.size()));
  const qsizetype next =
      keepKanaWithMark(held, start, boundaryAtOrBefore(held, start, std::max(start, end - overlap)));
  return {end, next};
}

}  // namespace koromi::findopen
