#pragma once
// What the file-job tests share: a body longer than a job's threshold, and a
// hold that stops the job on its worker at a chosen safe point until the test
// lets it go, so that no test depends on timing.

#include "ui/document/filejob.h"
#include "core/document/fileprogress.h"

#include <QByteArray>
#include <QSemaphore>

#include <atomic>

namespace koromi::test {

// `line` repeated past a job's threshold: more than two pieces.
inline QByteArray longBody(QByteArrayView line) {
  QByteArray bytes;
  const qsizetype size = 2 * document::kProgressPiece + 4096;
  bytes.reserve(size + line.size());
  while (bytes.size() < size) bytes.append(line);
  return bytes;
}

// Holds the job at its safe point number `holdAt` (never when 0); counts
// the safe points.
class Hold {
 public:
  explicit Hold(int holdAt) : holdAt_(holdAt) {
    document::FileJob::setPieceHook([this](qint64, qint64) {
      if (++calls_ != holdAt_) return;
      reached_.release();
      go_.acquire();
    });
  }
  ~Hold() { document::FileJob::setPieceHook({}); }
  // False when the job never came there (a minute is only a guard).
  bool waitUntilReached() { return reached_.tryAcquire(1, 60000); }
  void letGo() { go_.release(); }
  int calls() const { return calls_; }

 private:
  int holdAt_;
  std::atomic<int> calls_{0};
  QSemaphore reached_, go_;
};

}  // namespace koromi::test
