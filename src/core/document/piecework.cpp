/*
 * Worker threads take indices from one counter under the mutex, run the task with it released,
 * then mark the index done and wake the waiters. Stopping only ends the handing out. A
 * std::bad_alloc becomes a flag that makes every later wait throw, whichever index it asks for.
 */
#include "core/document/piecework.h"

#include <algorithm>
#include <new>

namespace koromi::document {

PieceWork::PieceWork(qsizetype count, int threads, Task task)
    : count_(count), task_(std::move(task)), done_(size_t(count), false) {
  const qsizetype started = std::clamp<qsizetype>(threads, 1, std::max<qsizetype>(count, 1));
  threads_.reserve(size_t(started));
  for (qsizetype i = 0; i < started; ++i) threads_.emplace_back([this] { run(); });
}

PieceWork::~PieceWork() {
  stop();
  for (std::thread &thread : threads_) thread.join();
}

void PieceWork::run() {
  std::unique_lock lock(mutex_);
  while (!stopped_ && next_ < count_) {
    const qsizetype index = next_++;
    lock.unlock();
    bool outOfMemory = false;
    try {
      task_(*this, index);
    } catch (const std::bad_alloc &) {
      outOfMemory = true;  // told on the thread that waits, which can handle it
    }
    lock.lock();
    outOfMemory_ = outOfMemory_ || outOfMemory;
    done_[size_t(index)] = true;
    ended_.notify_all();
  }
}

bool PieceWork::waitFor(qsizetype index) {
  std::unique_lock lock(mutex_);
  // Indices are handed out in ascending order, so after a stop one at or above next_ will never
  // run, while one below it will still be marked done.
  ended_.wait(lock, [&] { return done_[size_t(index)] || (stopped_ && index >= next_); });
  if (outOfMemory_) throw std::bad_alloc();
  return done_[size_t(index)];
}

void PieceWork::waitForAll() {
  for (qsizetype i = 0; i < count_; ++i) waitFor(i);
}

void PieceWork::stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  ended_.notify_all();
}

// Past eight, the threads mostly wait for memory; one is left to the
// user interface.
int PieceWork::threadsForMemory() {
  // An unknown processor count reads as 0, which the clamp turns into one thread.
  const int processors = int(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, 8);
}

}  // namespace koromi::document
