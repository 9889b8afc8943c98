#include "findopen/readahead.h"

#include <algorithm>

namespace koromi {

ReadAhead::ReadAhead(FileSequence &sequence, const LineMatcher &matcher, int workers)
    : sequence_(sequence), matcher_(matcher), capacity_(std::max<size_t>(64, 8 * size_t(workers))) {
  threads_.emplace_back(&ReadAhead::produce, this);
  for (int i = 0; i < workers; ++i) threads_.emplace_back(&ReadAhead::work, this);
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  workAvailable_.notify_all();
  roomFreed_.notify_all();
  for (std::thread &t : threads_) t.join();
}

std::optional<Visit> ReadAhead::next() {
  std::unique_lock lock(mutex_);
  frontDone_.wait(lock, [&] { return (!window_.empty() && window_.front().done) || (listingDone_ && window_.empty()); });
  if (window_.empty()) return std::nullopt;
  Visit visit = std::move(window_.front());
  window_.pop_front();
  ++taken_;
  lock.unlock();
  roomFreed_.notify_one();
  return visit;
}

void ReadAhead::produce() {
  for (;;) {
    std::optional<WalkItem> item = sequence_.next();
    std::unique_lock lock(mutex_);
    if (!item) {
      listingDone_ = true;
      lock.unlock();
      workAvailable_.notify_all();
      frontDone_.notify_all();
      return;
    }
    roomFreed_.wait(lock, [&] { return stop_ || window_.size() < capacity_; });
    if (stop_) return;
    Visit visit;
    visit.path = std::move(item->path);
    if (item->error != 0) {  // could not be examined: decided already
      visit.result = {FileVerdict::Failed, item->error};
      visit.done = true;
    }
    window_.push_back(std::move(visit));
    const bool decided = window_.back().done;
    lock.unlock();
    if (decided)
      frontDone_.notify_all();
    else
      workAvailable_.notify_one();
  }
}

Visit *ReadAhead::claim() {
  nextToClaim_ = std::max(nextToClaim_, taken_);
  while (nextToClaim_ < taken_ + window_.size()) {
    Visit &visit = window_[nextToClaim_++ - taken_];
    if (!visit.done) return &visit;
  }
  return nullptr;
}

void ReadAhead::work() {
  ScanScratch scratch;
  std::unique_lock lock(mutex_);
  for (;;) {
    Visit *visit = nullptr;
    workAvailable_.wait(lock, [&] { return stop_ || (visit = claim()) != nullptr || listingDone_; });
    if (stop_ || !visit) return;
    const QByteArray path = visit->path;
    lock.unlock();
    const FileResult result = scanFile(path, matcher_, scratch, &stop_);
    lock.lock();
    visit->result = result;
    visit->done = true;
    if (visit == &window_.front()) frontDone_.notify_all();
  }
}

}  // namespace koromi
