#pragma once
// The bytes of a CP932 file decoded in pieces of whole lines, each on any
// thread, straight into the text's own storage. Every piece is scanned
// first (its line ends, and how many units it decodes to), so that each
// knows where its text starts; then each is decoded at its place, noting,
// while its units are still in the cache, where its paragraphs start and
// whether it holds a byte that CP932 could not read. The text, its
// paragraph index and its first unread byte are those of a whole reading.

#include "core/document/textfile.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace koromi::document {

// The line ends of bytes, counted a word at a time.
LineEndCounts countByteLineEnds(QByteArrayView bytes);

class SplitDecoder {
 public:
  // Pieces of about `pieceSize` bytes, each ending behind an LF (the last
  // at the end of the bytes); the bytes must outlive the decoder.
  SplitDecoder(QByteArrayView bytes, qsizetype pieceSize);

  qsizetype pieceCount() const { return qsizetype(pieces_.size()); }
  QByteArrayView piece(qsizetype k) const;

  // Each piece once, in any order and on any thread.
  void scan(qsizetype k);
  // After every scan.
  LineEndCounts lineEnds() const;
  // Once, after every scan: room for the text read under `lineBreak`'s rule.
  void prepare(LineBreak lineBreak);
  // Each piece once, after prepare(), in any order and on any thread;
  // `decoded` is told of the bytes of the piece decoded so far, a step at
  // a time, so that their memory can go back as the text grows.
  using Decoded = std::function<void(const char *from, const char *to)>;
  void decode(qsizetype k, const Decoded &decoded = {});
  // Once, after every decode: the text, its forms, paragraphs and first
  // unread byte go into `document` (whose format it leaves alone).
  void finish(DocumentText &document);

 private:
  struct Piece {
    qsizetype from = 0, to = 0;  // the bytes
    LineEndCounts ends;
    qsizetype units = 0;         // decoded, before any lone CR gains an LF
    qsizetype textAt = 0;        // where its text starts
    qsizetype startsAt = 0;      // where its paragraph starts go in the index
    std::vector<cp932::AltForm> forms;
    qsizetype firstUnread = -1;  // the first unit that may stand for an unread byte
  };

  qsizetype lineFeedsOf(const Piece &piece) const;

  QByteArrayView bytes_;
  std::vector<Piece> pieces_;
  LineBreak lineBreak_ = LineBreak::CrLf;
  QString text_;
  ParagraphIndex::Starts starts_;  // written a piece at a time
};

}  // namespace koromi::document
