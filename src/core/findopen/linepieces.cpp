#include "core/findopen/linepieces.h"

#include "core/findopen/bytesforms.h"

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

// In UTF-8 a character starts at every byte that is no continuation byte,
// and a sequence spans at most four bytes: pos is a boundary unless a lead
// byte among the three before it starts a sequence that reaches past it
// (or, at the end of held, might once its partners are read).
qsizetype utf8BoundaryAtOrBefore(QByteArrayView bytes, qsizetype known, qsizetype pos) {
  for (qsizetype p = pos; p >= std::max(known, pos - 3); --p) {
    if (p == bytes.size()) continue;
    const auto b = static_cast<unsigned char>(bytes[p]);
    if ((b & 0xC0) == 0x80 && p != known) continue;
    if (p == pos) return pos;
    const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return p + length > pos ? p : pos;
  }
  return pos;
}

bool isUtf8HalfWidthKanaBefore(QByteArrayView bytes, qsizetype known, qsizetype pos) {
  if (pos - 3 < known) return false;
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + pos - 3);
  return b[0] == 0xEF && ((b[1] == 0xBD && b[2] >= 0xA6 && b[2] <= 0xBF) || (b[1] == 0xBE && b[2] <= 0x9D));
}

// A cut right behind a half-width kana moves before it: the mark may follow
// (at the end of held it may come with the next read).
qsizetype keepUtf8KanaWithMark(QByteArrayView bytes, qsizetype known, qsizetype cut) {
  return isUtf8HalfWidthKanaBefore(bytes, known, cut) ? cut - 3 : cut;
}

}  // namespace

PieceCut cutLongUtf8Line(QByteArrayView held, qsizetype start, qsizetype overlap) {
  const qsizetype end = keepUtf8KanaWithMark(held, start, utf8BoundaryAtOrBefore(held, start, held.size()));
  const qsizetype next = keepUtf8KanaWithMark(
      held, start, utf8BoundaryAtOrBefore(held, start, std::max(start, end - overlap)));
  return {end, next};
}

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
