#pragma once
// What the EUC-JP reader makes of byte sequences, learnt from the reader
// itself once, so that byte-level searching agrees with decoding.

#include "core/findopen/linepieces.h"
#include "core/search/compare.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace koromi::eucjpforms {

// The byte sequences that decode to one UTF-16 unit: one for most
// characters, more for the NEC and IBM characters held twice, none for
// characters EUC-JP does not hold. A lone surrogate U+DC80-U+DCFF has its
// byte.
const std::vector<QByteArray> &formsOf(char16_t unit);

// The byte forms in which a file can hold a unit that compares equal to
// `unit` under the mode: in text mode every unit of the same fold, and the
// kana and mark that stand for it together (ｳﾞ or ウ゛ for ヴ).
std::vector<QByteArray> formsMatching(char16_t unit, search::CompareMode mode);

// How many bytes the reader takes for the character at p (1 to 3), where
// the bytes end at `end`: an invalid byte is one character of its own, and
// the next byte starts afresh.
int lengthAt(const unsigned char *p, const unsigned char *end);

// Whether the character at p (held to `end`) is a sound mark (ﾞ ﾟ ゛ ゜),
// which joins a kana before it; or a kana, which one can join.
bool isSoundMarkAt(const unsigned char *p, const unsigned char *end);
bool isKanaAt(const unsigned char *p, const unsigned char *end);

// A place where a character of the decoding starts, and where the one
// before it starts (-1 where that is not known, or there is none).
struct Boundary {
  qsizetype at;
  qsizetype previous;
};

// The last character start at or before pos, given the start `known` at or
// before it: the walk over the characters begins afresh behind the last
// ASCII byte in between, since the reader reads each as itself.
Boundary boundaryAtOrBefore(QByteArrayView bytes, Boundary known, qsizetype pos);

// A line longer than a piece is cut as linepieces.h says: at characters
// whose bytes are all held, and never right behind a kana, which a mark in
// the bytes still to come may join.
findopen::PieceCut cutLongLine(QByteArrayView held, qsizetype start, qsizetype overlap);

}  // namespace koromi::eucjpforms
