#pragma once
// Reads and matches files ahead of the caller on worker threads while the
// caller takes the results strictly in visiting order. At most a fixed
// number of files are listed but not yet taken, so memory stays bounded
// however large the tree; a stop request, or destroying the object, stops
// the workers at once.
// Files are listed in batches and threads are woken only when they wait, so
// that small files do not cost a wake-up each; a batch is handed on before
// the walk lists the next folder, which may take long. A worker with
// nothing to read helps with the pieces of a long file another is reading.

#include "core/findopen/filescan.h"
#include "core/findopen/filewalk.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace koromi::findopen {

struct Visit {
  QByteArray path;
  bool knownRegular = false;
  FileResult result;
  bool done = false;
};

// Reads one file on a worker thread; never throws.
using FileReader = std::function<FileResult(const QByteArray &path, bool knownRegular, ScanScratch &scratch,
                                            const std::stop_token &stop)>;

class ReadAhead : private PieceRunner {
 public:
  ReadAhead(FileSequence &sequence, FileReader read, int workers, std::stop_token stop = {});
  ~ReadAhead();
  ReadAhead(const ReadAhead &) = delete;
  ReadAhead &operator=(const ReadAhead &) = delete;

  // The next visit in order, once it is decided; nothing at the end or
  // once stopped.
  std::optional<Visit> next();

 private:
  void stopAll();
  void produce();
  std::optional<WalkItem> nextListed();
  bool pushBatch(std::vector<WalkItem> &batch);
  void work();
  Visit *claim();  // with the lock held

  // One file's pieces, handed out one at a time.
  struct PieceJob {
    PieceJob(const std::function<bool(qsizetype)> &task, qsizetype count) : task(task), count(count) {}
    const std::function<bool(qsizetype)> &task;
    const qsizetype count;
    qsizetype next = 0;
    int running = 0;
    bool held = false;  // a piece's task returned true
    std::condition_variable ended;
  };
  bool runPieces(qsizetype count, const std::function<bool(qsizetype)> &task) override;
  PieceJob *jobWithPieces();  // with the lock held
  bool runPiece(PieceJob &job, std::unique_lock<std::mutex> &lock);

  FileSequence &sequence_;
  const FileReader read_;
  const size_t capacity_;

  std::mutex mutex_;
  std::condition_variable workAvailable_, frontDone_, roomFreed_;
  std::deque<Visit> window_;  // element k is visit number taken_ + k
  std::deque<Visit> ready_;   // decided visits moved out, not yet returned
  size_t taken_ = 0;
  size_t nextToClaim_ = 0;
  int idleWorkers_ = 0;
  int reading_ = 0;  // workers reading a file, which may yet hand out pieces
  std::vector<PieceJob *> jobs_;
  bool callerWaiting_ = false;
  bool listingDone_ = false;
  bool listingBroken_ = false;  // the producer's own
  bool stopped_ = false;
  std::stop_source workersStop_;  // tells a file being read to stop
  std::stop_callback<std::function<void()>> onCallerStop_;
  std::vector<std::thread> threads_;
};

}  // namespace koromi::findopen
