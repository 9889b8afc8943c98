/*
 * Runs work on a pool thread and reports to the job's own thread through queued calls, which need
 * an event loop there. The State shared by both sides carries the cancel flag to the worker.
 * Progress and end are queued to the same object, so `done` comes after the last progress, and the
 * job is deleted after that.
 */
#include "ui/document/filejob.h"

#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace koromi::document {
namespace {

std::mutex hookMutex;
FileJob::PieceHook pieceHook;

FileJob::PieceHook currentHook() {
  const std::lock_guard lock(hookMutex);
  return pieceHook;
}

}  // namespace

struct FileJob::State : FileProgress {
  std::atomic<bool> cancelled{false};
  FileJob *job = nullptr;  // alive until the work's end has been told
  int percent = -1;        // worker only
  FileJob::PieceHook hook;

  bool proceed(qint64 done, qint64 total) override {
    if (hook) hook(done, total);
    // Rounded down: 3 of 8 gives 37. A total of 0 counts as 100, which avoids dividing by zero.
    const int now = total > 0 ? int(done * 100 / total) : 100;
    if (now != percent) {
      percent = now;
      QMetaObject::invokeMethod(job, [job = job, now] { emit job->progressed(now); },
                                Qt::QueuedConnection);
    }
    return !cancelled.load();
  }
};

FileJob::FileJob() : state_(std::make_shared<State>()) {}

FileJob *FileJob::start(Work work, std::function<void()> done) {
  auto *job = new FileJob;
  std::shared_ptr<State> state = job->state_;
  state->job = job;
  // Copied once at the start, so a hook set later affects only later jobs.
  state->hook = currentHook();
  pool().start([state, work = std::move(work), done = std::move(done)] {
    work(*state);
    QMetaObject::invokeMethod(
        state->job,
        [job = state->job, done] {
          done();
          job->deleteLater();
        },
        Qt::QueuedConnection);
  });
  return job;
}

void FileJob::cancel() { state_->cancelled = true; }
bool FileJob::isCancelled() const { return state_->cancelled; }

QThreadPool &FileJob::pool() {
  static QThreadPool threads;
  return threads;
}

void FileJob::setPieceHook(PieceHook hook) {
  const std::lock_guard lock(hookMutex);
  pieceHook = std::move(hook);
}

}  // namespace koromi::document
