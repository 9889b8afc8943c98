/*
 * Lists files on one producer thread, reads them on worker threads and returns the results to the
 * caller in listing order. The producer fills a bounded window, workers claim its entries, and
 * next() waits until the front entry is decided, then takes the whole decided run at once. mutex_
 * guards the state the threads share; ready_ is used by next() alone, without the lock, so next()
 * must not run on two threads at once. A worker reading a long file can offer its pieces through
 * runPieces(), where idle workers pick them up.
 */
#include "core/findopen/readahead.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace koromi::findopen {

// If a stop was requested beforehand, the callback runs during this construction. stopAll()
// therefore uses only members declared before onCallerStop_ and must not touch threads_. The
// window holds 8 files per worker but at least 64: 4 workers give 64, 16 give 128.
ReadAhead::ReadAhead(FileSequence &sequence, FileReader read, int workers, std::stop_token stop)
    : sequence_(sequence),
      read_(std::move(read)),
      capacity_(std::max<size_t>(64, 8 * size_t(workers))),
      onCallerStop_(stop, [this] { stopAll(); }) {
  try {
    threads_.emplace_back(&ReadAhead::produce, this);
    for (int i = 0; i < workers; ++i) threads_.emplace_back(&ReadAhead::work, this);
  } catch (...) {  // no thread to be had: those started must end first
    // The destructor does not run when a constructor throws, and destroying a thread that is still
    // joinable would terminate the program.
    stopAll();
    for (std::thread &t : threads_) t.join();
    throw;
  }
}

ReadAhead::~ReadAhead() {
  stopAll();
  for (std::thread &t : threads_) t.join();
}

void ReadAhead::stopAll() {
  {
    // Setting the flag under the lock keeps a thread that has just tested its condition from going
    // to sleep after the notification has passed.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  workersStop_.request_stop();
  workAvailable_.notify_all();
  roomFreed_.notify_all();
  frontDone_.notify_all();
}

std::optional<Visit> ReadAhead::next() {
  if (ready_.empty()) {
    std::unique_lock lock(mutex_);
    callerWaiting_ = true;
    frontDone_.wait(lock, [&] {
      return stopped_ || (!window_.empty() && window_.front().done) || (listingDone_ && window_.empty());
    });
    callerWaiting_ = false;
    if (stopped_) return std::nullopt;
    while (!window_.empty() && window_.front().done) {
      ready_.push_back(std::move(window_.front()));
      window_.pop_front();
      // Moves on with each pop, so that visit number n stays at window_[n - taken_].
      ++taken_;
    }
    lock.unlock();
    // One wake-up is enough, since only the producer waits for room.
    roomFreed_.notify_one();
  }
  if (ready_.empty()) return std::nullopt;
  Visit visit = std::move(ready_.front());
  ready_.pop_front();
  return visit;
}

// A listing that fails part-way ends there, with the failure as its last
// item; the walk names the folder where it can.
std::optional<WalkItem> ReadAhead::nextListed() {
  // The failure item went out with the call before, so the listing ends here without asking the
  // sequence again.
  if (listingBroken_) return std::nullopt;
  try {
    return sequence_.next();
  } catch (const std::bad_alloc &) {
    listingBroken_ = true;
    return WalkItem{QByteArray(), ENOMEM};
  } catch (...) {
    listingBroken_ = true;
    return WalkItem{QByteArray(), EIO};
  }
}

void ReadAhead::produce() {
  constexpr size_t kBatch = 32;
  std::vector<WalkItem> batch;
  for (;;) {
    std::optional<WalkItem> item = nextListed();
    if (item) batch.push_back(std::move(*item));
    // A batch goes on when it has 32 items, when the listing ends, or when the next listing step
    // may wait. At the end the partial batch is still pushed before the loop breaks.
    if (batch.size() < kBatch && item && !sequence_.nextMayWait()) continue;
    if (!pushBatch(batch)) return;
    if (!item) break;
  }
  {
    std::lock_guard lock(mutex_);
    listingDone_ = true;
  }
  workAvailable_.notify_all();
  frontDone_.notify_all();
}

// Moves the batch into the window as room allows; false once stopped.
bool ReadAhead::pushBatch(std::vector<WalkItem> &batch) {
  size_t next = 0;
  while (next < batch.size()) {
    std::unique_lock lock(mutex_);
    roomFreed_.wait(lock, [&] { return stopped_ || window_.size() < capacity_; });
    if (stopped_) return false;
    bool decidedAtFront = false;
    // Fills what room there is and goes back to waiting with the rest: with 60 of 64 places taken,
    // a batch of 32 puts in 4 and keeps 28.
    for (; next < batch.size() && window_.size() < capacity_; ++next) {
      Visit visit;
      visit.path = std::move(batch[next].path);
      visit.knownRegular = batch[next].knownRegular;
      if (batch[next].error != 0) {  // could not be examined: decided already
        visit.result = {FileVerdict::Failed, batch[next].error};
        visit.done = true;
        // Must be tested before the push: an empty window means this visit becomes the front, and
        // only a decided front can end the caller's wait.
        decidedAtFront = decidedAtFront || window_.empty();
      }
      window_.push_back(std::move(visit));
    }
    const bool wakeWorkers = idleWorkers_ > 0;
    const bool wakeCaller = decidedAtFront && callerWaiting_;
    lock.unlock();
    if (wakeWorkers) workAvailable_.notify_all();
    if (wakeCaller) frontDone_.notify_all();
  }
  batch.clear();
  return true;
}

Visit *ReadAhead::claim() {
  // Visits decided at listing may be taken before a worker has passed over them. With nextToClaim_
  // at 3 and taken_ at 5, the index below would wrap around without this step.
  nextToClaim_ = std::max(nextToClaim_, taken_);
  while (nextToClaim_ < taken_ + window_.size()) {
    Visit &visit = window_[nextToClaim_++ - taken_];
    if (!visit.done) return &visit;
  }
  return nullptr;
}

void ReadAhead::work() {
  ScanScratch scratch;
  scratch.pieces = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    Visit *visit = nullptr;
    PieceJob *job = nullptr;
    ++idleWorkers_;
    // The condition does work as well as test: claim() moves the counter on, so no other worker
    // gets the same visit. New files come before pieces of files being read. A worker may leave
    // only when no file is being read, because a reader can still hand out pieces.
    workAvailable_.wait(lock, [&] {
      return stopped_ || (visit = claim()) != nullptr || (job = jobWithPieces()) != nullptr ||
             (listingDone_ && reading_ == 0);
    });
    --idleWorkers_;
    if (stopped_) return;
    if (job) {
      runPiece(*job, lock);
      continue;
    }
    if (!visit) return;  // nothing left to read, nor pieces to come
    const QByteArray path = visit->path;
    const bool knownRegular = visit->knownRegular;
    ++reading_;
    lock.unlock();
    const FileResult result = read_(path, knownRegular, scratch, workersStop_.get_token());
    lock.lock();
    --reading_;
    // The pointer is still valid after the unlocked read: pushing and popping at the ends of a
    // deque leaves references to its other elements intact, and a visit that is not done is not
    // popped.
    visit->result = result;
    visit->done = true;
    if (callerWaiting_ && visit == &window_.front()) frontDone_.notify_all();
    // The last reader to finish makes the leaving condition true for the idle workers, which would
    // otherwise sleep on.
    if (listingDone_ && reading_ == 0 && idleWorkers_ > 0) workAvailable_.notify_all();
  }
}

// Called by a worker reading a file: it runs pieces itself, and idle
// workers take the others.
bool ReadAhead::runPieces(qsizetype count, const std::function<bool(qsizetype)> &task) {
  PieceJob job(task, count);
  std::unique_lock lock(mutex_);
  jobs_.push_back(&job);
  if (idleWorkers_ > 0) workAvailable_.notify_all();
  while (runPiece(job, lock)) {
  }
  // The job lives on this stack frame. Once it is out of the list no worker can find it, and the
  // wait then lets helpers finish the pieces they have already taken.
  jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
  job.ended.wait(lock, [&] { return job.running == 0; });
  return job.held;
}

ReadAhead::PieceJob *ReadAhead::jobWithPieces() {
  const auto hasPieces = [](const PieceJob *job) { return !job->held && job->next < job->count; };
  const auto found = std::find_if(jobs_.begin(), jobs_.end(), hasPieces);
  return found == jobs_.end() ? nullptr : *found;
}

// Runs the job's next piece, unless none is left to run or one has held.
bool ReadAhead::runPiece(PieceJob &job, std::unique_lock<std::mutex> &lock) {
  if (stopped_ || job.held || job.next >= job.count) return false;
  const qsizetype index = job.next++;
  ++job.running;
  lock.unlock();
  bool held;
  try {
    held = job.task(index);
  } catch (...) {  // out of memory, say: the file is read again as a whole
    held = true;
  }
  lock.lock();
  job.held = job.held || held;
  // Notified with the lock held, because the owner may destroy the job as soon as it can take the
  // lock.
  if (--job.running == 0) job.ended.notify_all();
  return true;
}

}  // namespace koromi::findopen
