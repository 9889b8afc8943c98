#pragma once
// The open documents, in the order they were opened, and every job of the
// program that runs on the event loop or a worker (a long open or save,
// printing, a folder's content search), so that the exit and every close
// decide from one list.

#include "core/document/document.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace koromi::document {

class DocumentSet {
 public:
  // A new, empty document with a buffer of its own (see Document::Fill).
  Document &open(Document::Fill fill = {});
  void close(const Document &document);
  // In the order of opening.
  std::vector<Document *> documents() const;
  bool anyModified() const;

  enum class JobKind { Open, Save, Print, FolderSearch };
  struct Job {
    JobKind kind;
    QString what;  // names it for the user
    const Document *document = nullptr;  // the one it saves, if any
  };
  // A job that runs until jobEnded(id).
  int jobStarted(JobKind kind, const QString &what, const Document *document = nullptr);
  void jobEnded(int id);
  // In the order of starting.
  std::vector<Job> runningJobs() const;
  // Whether a job of `kind` runs (on `document`, unless it is null).
  bool runs(JobKind kind, const Document *document = nullptr) const;
  // `then` runs once no such job runs any more: at once when none does,
  // else right after the last one ended.
  void whenEnded(JobKind kind, const Document *document, std::function<void()> then);

 private:
  struct Waiter {
    JobKind kind;
    const Document *document;
    std::function<void()> then;
  };
  void wakeWaiters();

  std::vector<std::unique_ptr<Document>> documents_;
  std::map<int, Job> jobs_;
  int lastJob_ = 0;
  std::vector<Waiter> waiters_;
};

}  // namespace koromi::document
