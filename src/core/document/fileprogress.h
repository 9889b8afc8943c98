#pragma once
// How far a long read or write of a file has come, and the way to stop it.
// The reader or writer calls proceed() at every point where stopping is
// safe: between pieces, and before the step that makes the result final.

#include <QtGlobal>

namespace koromi::document {

class FileProgress {
 public:
  virtual ~FileProgress() = default;
  // `done` of `total` bytes are through; false stops the work here.
  virtual bool proceed(qint64 done, qint64 total) = 0;
};

// The size of the pieces between two calls of proceed().
inline constexpr qsizetype kProgressPiece = qsizetype(8) << 20;

// Whether the work may go on; no progress means it always may.
inline bool mayProceed(FileProgress *progress, qint64 done, qint64 total) {
  return !progress || progress->proceed(done, total);
}

}  // namespace koromi::document
