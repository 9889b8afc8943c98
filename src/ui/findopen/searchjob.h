#pragma once
// The file content search as a job: the walk and the matching run on
// threads of their own, and each question comes back to this thread as a
// queued call, one at a time and in visiting order, while the event loop
// goes on (windows repaint, the dialog can stop the search). The searching
// thread waits for the answer; this thread never waits for the search.

#include "core/findopen/contentsearch.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace koromi::findopen {

class SearchJob : public QObject {
  Q_OBJECT
 public:
  // Shows the question for a matching file and opens the file on Yes.
  using AskUser = std::function<Answer(const QString &path)>;

  SearchJob(SearchRequest request, AskUser ask, QObject *parent = nullptr);
  ~SearchJob() override;  // stops a search still running

  // The end of a search that was not stopped.
  std::function<void(const SearchSummary &summary)> onFinished;
  // The folder the walk has come to, a few times a second at most.
  std::function<void(const QString &folder)> onListing;

  void start();
  // No further question and no onFinished: the searching threads end on
  // their own, without being waited for.
  void stop();
  bool running() const { return running_; }

 private:
  struct Shared;
  static void search(const std::shared_ptr<Shared> &shared, const SearchRequest &request);
  void ask(const QString &path);
  void finish(const SearchSummary &summary);
  void showListing();

  const SearchRequest request_;
  const AskUser ask_;
  std::shared_ptr<Shared> shared_;
  QTimer listingTick_;
  QString listingShown_;
  bool running_ = false;
};

}  // namespace koromi::findopen
