#pragma once
// The open documents, in the order they were opened, and the jobs that run
// on them (printing, a content search), so that the exit sees both.

#include "core/document/document.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace koromi::document {

class DocumentSet {
 public:
  Document &open(const TextBuffer &buffer, Document::Fill fill);
  void close(const Document &document);
  // In the order of opening.
  std::vector<Document *> documents() const;
  bool anyModified() const;

  // A job that runs until jobEnded(id); `what` names it for the user.
  int jobStarted(const QString &what);
  void jobEnded(int id);
  QStringList runningJobs() const;

 private:
  std::vector<std::unique_ptr<Document>> documents_;
  std::map<int, QString> jobs_;
  int lastJob_ = 0;
};

}  // namespace koromi::document
