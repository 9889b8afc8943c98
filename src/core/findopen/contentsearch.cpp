#include "findopen/contentsearch.h"

#include "document/textfile.h"
#include "findopen/filewalk.h"
#include "document/pathbytes.h"
#include "findopen/readahead.h"

#include <memory>
#include <thread>

namespace koromi::findopen {
namespace {

std::unique_ptr<FileSequence> sequenceFor(const SearchRequest &request) {
  const QByteArray base = document::pathToBytes(withTrailingSeparator(request.folder));
  if (request.scope == SearchScope::FolderTree) return std::make_unique<TreeWalk>(base);
  return std::make_unique<FileListSequence>(base, request.fileNames);
}

int workerCount(int requested) {
  if (requested > 0) return requested;
  return std::max(1, int(std::thread::hardware_concurrency()));
}

// Takes one decided visit: asks about a match, notes a failure.
class VisitHandler {
 public:
  explicit VisitHandler(const SearchCallbacks &callbacks) : callbacks_(callbacks) {}

  void handle(const Visit &visit) {
    switch (visit.result.verdict) {
      case FileVerdict::Match:
        ++summary_.filesRead;
        ++summary_.matchedFiles;
        askAbout(document::pathFromBytes(visit.path));
        break;
      case FileVerdict::NoMatch:
        ++summary_.filesRead;
        break;
      case FileVerdict::Failed:
        noteSkipped(visit);
        break;
      case FileVerdict::NotRegular:  // not a text file: passed over like any other
      case FileVerdict::Stopped:
        break;
    }
  }

  SearchSummary summary() const { return summary_; }

 private:
  void askAbout(const QString &path) {
    if (callbacks_.ask(path) == Answer::Yes) callbacks_.open(path);
  }

  void noteSkipped(const Visit &visit) {
    if (summary_.skippedCount++ < kSkippedPathsNamed)
      summary_.firstSkipped.push_back({document::pathFromBytes(visit.path), visit.result.error});
  }

  const SearchCallbacks &callbacks_;
  SearchSummary summary_;
};

void searchOnThisThread(FileSequence &sequence, const LineMatcher &matcher, VisitHandler &handler) {
  ScanScratch scratch;
  while (std::optional<WalkItem> item = sequence.next()) {
    Visit visit;
    visit.path = std::move(item->path);
    visit.result = item->error != 0 ? FileResult{FileVerdict::Failed, item->error}
                                    : scanFile(visit.path, item->knownRegular, matcher, scratch);
    handler.handle(visit);
  }
}

void searchWithWorkers(FileSequence &sequence, const LineMatcher &matcher, int workers,
                       VisitHandler &handler) {
  ReadAhead readAhead(sequence, matcher, workers);
  while (std::optional<Visit> visit = readAhead.next()) handler.handle(*visit);
}

}  // namespace

SearchSummary SearchFiles(const SearchRequest &request, const SearchCallbacks &callbacks) {
  if (request.searchString.isEmpty()) {
    SearchSummary refused;
    refused.refusedEmptyString = true;
    return refused;
  }
  const LineMatcher matcher(request.searchString, request.mode);
  const std::unique_ptr<FileSequence> sequence = sequenceFor(request);
  VisitHandler handler(callbacks);
  const int workers = workerCount(request.threads);
  if (workers == 1)
    searchOnThisThread(*sequence, matcher, handler);
  else
    searchWithWorkers(*sequence, matcher, workers, handler);
  return handler.summary();
}

QString searchPrompt(const QString &path, const QString &searchString) {
  return path + QStringLiteral(" 中に \"") + searchString +
         QStringLiteral("\" が見つかりました。ファイルを開きますか？");
}

QString skippedPathsMessage(const SearchSummary &summary) {
  if (summary.skippedCount == 0) return {};
  QString message = QStringLiteral("読めなかったため検索できなかったファイルまたはフォルダーが %1 件あります。\n")
                        .arg(summary.skippedCount);
  for (const SkippedPath &skipped : summary.firstSkipped)
    message += u'\n' + skipped.path + QStringLiteral("\n　") + document::systemErrorText(skipped.error);
  const qsizetype unnamed = summary.skippedCount - qsizetype(summary.firstSkipped.size());
  if (unnamed > 0) message += QStringLiteral("\n\nほか %1 件").arg(unnamed);
  return message;
}

QString withTrailingSeparator(const QString &folder) {
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

search::CompareMode compareModeFromCheckBox(int checkBoxValue) {
  return checkBoxValue == 0 ? search::TextCompare : search::BinaryCompare;
}

}  // namespace koromi::findopen
