#pragma once
// Numbered tasks run on threads of their own, while the thread that set them
// going waits for them one after the other in their order: it alone tells
// the progress and decides to stop, so that a long read reports and stops
// at the same points however the threads share the work.

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace koromi::document {

class PieceWork {
 public:
  // A task may wait for another of lower index through `work`.
  using Task = std::function<void(PieceWork &work, qsizetype index)>;
  // Starts tasks 0 .. count - 1 on up to `threads` threads, lowest first.
  PieceWork(qsizetype count, int threads, Task task);
  ~PieceWork();  // stop() and join
  PieceWork(const PieceWork &) = delete;
  PieceWork &operator=(const PieceWork &) = delete;

  // Until task `index` has ended (true) or stop() kept it from starting
  // (false); a task that ran out of memory throws std::bad_alloc here.
  bool waitFor(qsizetype index);
  // Until every task has ended.
  void waitForAll();
  // No task starts after this; those running end first.
  void stop();

  // The threads worth using for work that reads and writes memory.
  static int threadsForMemory();

 private:
  void run();

  const qsizetype count_;
  const Task task_;
  std::mutex mutex_;
  std::condition_variable ended_;
  qsizetype next_ = 0;         // the next task to hand out
  bool stopped_ = false;
  std::vector<bool> done_;
  bool outOfMemory_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace koromi::document
