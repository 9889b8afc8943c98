#pragma once
// A long read or write of a file, run on a worker thread so the window keeps
// painting. The work is told to stop at its next safe point by cancel();
// `done` runs on the thread that started the job once the work has ended,
// stopped or not, and the job then goes.

#include "core/document/fileprogress.h"

#include <QObject>

class QThreadPool;

#include <functional>
#include <memory>

namespace koromi::document {

// Files and texts this long are read and written by a job; shorter ones
// take a blink.
inline constexpr qint64 kFileJobSize = 2 * kProgressPiece;

class FileJob : public QObject {
  Q_OBJECT
 public:
  using Work = std::function<void(FileProgress &progress)>;
  static FileJob *start(Work work, std::function<void()> done);

  void cancel();
  bool isCancelled() const;

  // Runs on the worker at every safe point, before the job looks whether it
  // was cancelled: tests hold the work there.
  using PieceHook = std::function<void(qint64 done, qint64 total)>;
  static void setPieceHook(PieceHook hook);
  // The threads the jobs run on.
  static QThreadPool &pool();

 signals:
  void progressed(int percent);

 private:
  struct State;
  FileJob();
  std::shared_ptr<State> state_;
};

}  // namespace koromi::document
