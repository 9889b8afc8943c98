#include "core/document/documentset.h"

#include <algorithm>

namespace koromi::document {

Document &DocumentSet::open(const TextBuffer &buffer, Document::Fill fill) {
  documents_.push_back(std::make_unique<Document>(buffer, std::move(fill)));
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

int DocumentSet::jobStarted(const QString &what) {
  jobs_.emplace(++lastJob_, what);
  return lastJob_;
}

void DocumentSet::jobEnded(int id) { jobs_.erase(id); }

QStringList DocumentSet::runningJobs() const {
  QStringList list;
  for (const auto &[id, what] : jobs_) list << what;
  return list;
}

}  // namespace koromi::document
