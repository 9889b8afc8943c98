/*
 * Owns the open documents and the list of running jobs, and lets callers wait for jobs to end.
 * Ending a job takes it out of the map and then runs the waiters whose kind and document no longer
 * match a job, judged by the same test that whenEnded() applies first.
 */
#include "core/document/documentset.h"

#include <algorithm>

namespace koromi::document {

Document &DocumentSet::open(Document::Fill fill) {
  // Each document is a heap object of its own, so the returned reference stays valid while the
  // vector grows, until close() destroys it.
  documents_.push_back(std::make_unique<Document>(std::move(fill)));
  return *documents_.back();
}

void DocumentSet::close(const Document &document) {
  std::erase_if(documents_, [&](const std::unique_ptr<Document> &d) { return d.get() == &document; });
}

std::vector<Document *> DocumentSet::documents() const {
  std::vector<Document *> list;
  for (const std::unique_ptr<Document> &d : documents_) list.push_back(d.get());
  return list;
}

bool DocumentSet::anyModified() const {
  return std::any_of(documents_.begin(), documents_.end(),
                     [](const std::unique_ptr<Document> &d) { return d->isModified(); });
}

int DocumentSet::jobStarted(JobKind kind, const QString &what, const Document *document) {
  // Ids count up from 1 and are not reused, so the map's key order is the order of starting.
  jobs_.emplace(++lastJob_, Job{kind, what, document});
  return lastJob_;
}

void DocumentSet::jobEnded(int id) {
  if (jobs_.erase(id) > 0) wakeWaiters();
}

std::vector<DocumentSet::Job> DocumentSet::runningJobs() const {
  std::vector<Job> list;
  for (const auto &[id, job] : jobs_) list.push_back(job);
  return list;
}

bool DocumentSet::runs(JobKind kind, const Document *document) const {
  return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto &entry) {
    return entry.second.kind == kind && (!document || entry.second.document == document);
  });
}

void DocumentSet::whenEnded(JobKind kind, const Document *document, std::function<void()> then) {
  // With nothing to wait for, `then` runs inside this call, before it returns.
  if (!runs(kind, document)) return then();
  waiters_.push_back({kind, document, std::move(then)});
}

// A waiter may start a job or wait again: each is taken out before it runs.
void DocumentSet::wakeWaiters() {
  std::vector<Waiter> due;
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    if (runs(it->kind, it->document)) {
      ++it;
    } else {
      due.push_back(std::move(*it));
      it = waiters_.erase(it);
    }
  }
  // A callback that calls whenEnded() may grow waiters_, but not the vector walked here.
  for (Waiter &waiter : due) waiter.then();
}

}  // namespace koromi::document
