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

}  // namespace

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
  const qsizetype end = boundaryAtOrBefore(held, start, held.size());
  const qsizetype next = boundaryAtOrBefore(held, start, std::max(start, end - overlap));
  return {end, next};
}

}  // namespace koromi::findopen
