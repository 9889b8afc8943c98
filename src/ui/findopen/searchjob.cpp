#include "ui/findopen/searchjob.h"

#include <QThreadPool>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>

namespace koromi::findopen {

// What the job and its searching thread share; it lives as long as either.
struct SearchJob::Shared {
  std::mutex mutex;
  std::condition_variable_any answered;
  SearchJob *job = nullptr;  // none once the job has stopped listening
  std::optional<Answer> answer;
  QString listing;
  std::stop_source stop;

  // Runs call on the job's thread later, if the job is still listening.
  template <typename Call>
  void post(Call call) {
    std::lock_guard lock(mutex);
    if (job) QMetaObject::invokeMethod(job, [job = job, call = std::move(call)] { call(*job); }, Qt::QueuedConnection);
  }
};

namespace {

constexpr int kListingTickMs = 250;

// The search could not go on at all (no memory, no thread to be had).
SearchSummary brokenOff(const SearchRequest &request, int error) {
  SearchSummary summary;
  summary.skippedCount = 1;
  summary.firstSkipped.push_back({request.folder, error});
  return summary;
}

}  // namespace

SearchJob::SearchJob(SearchRequest request, AskUser ask, QObject *parent)
    : QObject(parent), request_(std::move(request)), ask_(std::move(ask)), shared_(std::make_shared<Shared>()) {
  connect(&listingTick_, &QTimer::timeout, this, &SearchJob::showListing);
}

SearchJob::~SearchJob() { stop(); }

void SearchJob::start() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->job = this;
  }
  running_ = true;
  listingTick_.start(kListingTickMs);
  // A thread of its own, even when the pool is busy with other work.
  QThreadPool *pool = QThreadPool::globalInstance();
  pool->reserveThread();
  pool->startOnReservedThread([shared = shared_, request = request_] { search(shared, request); });
}

void SearchJob::stop() {
  if (!running_) return;
  running_ = false;
  listingTick_.stop();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->job = nullptr;
  }
  shared_->stop.request_stop();  // wakes a searching thread waiting for an answer
}

// On the searching thread.
void SearchJob::search(const std::shared_ptr<Shared> &shared, const SearchRequest &request) {
  SearchCallbacks callbacks;
  callbacks.ask = [&shared](const QString &path) {
    std::unique_lock lock(shared->mutex);
    shared->answer.reset();
    if (!shared->job) return Answer::No;
    QMetaObject::invokeMethod(shared->job, [job = shared->job, path] { job->ask(path); }, Qt::QueuedConnection);
    const bool answered =
        shared->answered.wait(lock, shared->stop.get_token(), [&] { return shared->answer.has_value(); });
    return answered ? *shared->answer : Answer::No;
  };
  callbacks.open = [](const QString &) {};  // opened on the job's thread before the answer came
  callbacks.listing = [&shared](const QString &folder) {
    std::lock_guard lock(shared->mutex);
    shared->listing = folder;
  };
  SearchSummary summary;
  try {
    summary = SearchFiles(request, callbacks, shared->stop.get_token());
  } catch (const std::bad_alloc &) {
    summary = brokenOff(request, ENOMEM);
  } catch (...) {
    summary = brokenOff(request, EIO);
  }
  shared->post([summary](SearchJob &job) { job.finish(summary); });
}

void SearchJob::ask(const QString &path) {
  const std::shared_ptr<Shared> shared = shared_;  // the prompt may outlive the job
  const Answer answer = running_ ? ask_(path) : Answer::No;  // the event loop runs in the prompt
  std::lock_guard lock(shared->mutex);
  shared->answer = answer;
  shared->answered.notify_all();
}

void SearchJob::finish(const SearchSummary &summary) {
  if (!running_) return;
  running_ = false;
  listingTick_.stop();
  if (onFinished) onFinished(summary);
}

void SearchJob::showListing() {
  QString folder;
  {
    std::lock_guard lock(shared_->mutex);
    folder = shared_->listing;
  }
  if (folder.isEmpty() || folder == listingShown_) return;
  listingShown_ = folder;
  if (onListing) onListing(folder);
}

}  // namespace koromi::findopen
