#pragma once
// A line longer than a piece is matched in pieces, so that memory stays
// bounded however long a line runs (a file whose lines end in LF alone is
// one line to the reader). Each piece begins and ends where the decoding of
// the whole line has a character boundary, so it decodes exactly as that
// stretch of the whole line does; the next piece starts at least `overlap`
// bytes before the end of the last one, so a match that spans at most
// `overlap` bytes lies wholly inside some piece. Matching the pieces thus
// finds exactly what matching the whole line finds.

#include <QByteArrayView>
#include <QStringView>

namespace koromi::findopen {

struct PieceCut {
  qsizetype end;        // the piece is bytes [0, end)
  qsizetype nextStart;  // the next piece begins here
};

// held: bytes of a line that goes on past them; decoding is at a character
// boundary at `start` (the line's start, or the start of the piece). held
// must be longer than start + overlap + 2, so that the next piece starts
// further on.
PieceCut cutLongLine(QByteArrayView held, qsizetype start, qsizetype overlap);

// The same for UTF-8 bytes.
PieceCut cutLongUtf8Line(QByteArrayView held, qsizetype start, qsizetype overlap);

// The same for decoded text: the last place at or before pos (0 < pos) that
// splits no surrogate pair and no half-width kana from its mark.
qsizetype textCutAtOrBefore(QStringView text, qsizetype pos);

// The last character boundary at or before pos, given the boundary `known`
// at or before it; a byte whose partner is not held yet counts as unknown.
qsizetype boundaryAtOrBefore(QByteArrayView bytes, qsizetype known, qsizetype pos);

}  // namespace koromi::findopen
