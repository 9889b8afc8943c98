/*
 * Carries one content search from request to summary. SearchFiles builds a matcher, a sequence of
 * files and a reader; then either a loop on the calling thread or a ReadAhead with workers turns
 * the sequence into visits that already have a verdict. Both routes end in one VisitHandler on the
 * calling thread, which counts, asks and opens. The reader and the handler refer to the request,
 * matcher and callbacks instead of copying them, so those have to outlive the run.
 */
#include "core/findopen/contentsearch.h"

#include "core/document/textfile.h"
#include "core/findopen/filewalk.h"
#include "core/document/pathbytes.h"
#include "core/findopen/readahead.h"

#include <cerrno>
#include <memory>
#include <new>
#include <thread>

namespace koromi::findopen {
namespace {

// The tree walk's callback captures request and callbacks by reference, so the returned sequence
// must not be used after either is gone.
std::unique_ptr<FileSequence> sequenceFor(const SearchRequest &request, const SearchCallbacks &callbacks) {
  const QByteArray base = document::pathToBytes(withTrailingSeparator(request.folder));
  if (request.scope == SearchScope::FileList) return std::make_unique<FileListSequence>(base, request.fileNames);
  return std::make_unique<TreeWalk>(base, [&](const QByteArray &folder) {
    // The last byte, the separator, is cut for display: "/a/" is reported as "/a". A path of one
    // byte stays whole, since cutting "/" would leave nothing.
    if (callbacks.listing) callbacks.listing(document::pathFromBytes(folder.size() > 1 ? folder.chopped(1) : folder));
    if (request.beforeListing) request.beforeListing(folder);
  });
}

int workerCount(int requested) {
  if (requested > 0) return requested;
  // hardware_concurrency() may return 0 when the count is unknown; the floor of 1 then selects the
  // search without workers.
  return std::max(1, int(std::thread::hardware_concurrency()));
}

// Reads one file; whatever goes wrong there (no memory for a huge file, a
// failure deep in a library) passes the file over instead of ending the
// program.
FileReader readerFor(const SearchRequest &request, const LineMatcher &matcher) {
  // Workers may run this at the same time, so what changes while reading lives in the caller's
  // scratch. The test hook is inside the try as well: if it throws, the file counts as failed with
  // EIO, or ENOMEM for bad_alloc.
  return [&request, &matcher](const QByteArray &path, bool knownRegular, ScanScratch &scratch,
                              const std::stop_token &stop) -> FileResult {
    try {
      if (request.beforeReading) request.beforeReading(path);
      return scanFile(path, knownRegular, matcher, scratch, stop);
    } catch (const std::bad_alloc &) {
      scratch = ScanScratch();  // give back what the failed file took
      return {FileVerdict::Failed, ENOMEM};
    } catch (...) {
      return {FileVerdict::Failed, EIO};
    }
  };
}

// Takes one decided visit: asks about a match, notes a failure.
class VisitHandler {
 public:
  VisitHandler(const SearchCallbacks &callbacks, const std::stop_token &stop)
      : callbacks_(callbacks), stop_(stop) {}

  // One match, two files without a match and one binary file give filesRead 3, matchedFiles 1 and
  // skippedCount 0.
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
      case FileVerdict::Binary:
      case FileVerdict::Stopped:
        break;
    }
  }

  SearchSummary summary() const {
    // The stop state is read when the summary is taken, so a request made after the last visit
    // also sets stopped.
    SearchSummary summary = summary_;
    summary.stopped = stop_.stop_requested();
    return summary;
  }

 private:
  void askAbout(const QString &path) {
    // The match is already counted here, so after a stop matchedFiles can exceed the number of
    // questions asked.
    if (stop_.stop_requested()) return;
    if (callbacks_.ask(path) == Answer::Yes) callbacks_.open(path);
  }

  void noteSkipped(const Visit &visit) {
    // The count before the increment is compared, so the values 0 to 4 add a path. After seven
    // failures the count is 7 and five paths are named.
    if (summary_.skippedCount++ < kSkippedPathsNamed)
      summary_.firstSkipped.push_back({document::pathFromBytes(visit.path), visit.result.error});
  }

  const SearchCallbacks &callbacks_;
  const std::stop_token stop_;
  SearchSummary summary_;
};

void searchOnThisThread(FileSequence &sequence, const FileReader &read, const std::stop_token &stop,
                        VisitHandler &handler) {
  ScanScratch scratch;
  while (!stop.stop_requested()) {
    std::optional<WalkItem> item = sequence.next();
    if (!item) break;
    Visit visit;
    visit.path = std::move(item->path);
    // An item that arrives with an error, such as a folder that could not be listed, becomes a
    // failed visit without a read.
    visit.result = item->error != 0 ? FileResult{FileVerdict::Failed, item->error}
                                    : read(visit.path, item->knownRegular, scratch, stop);
    handler.handle(visit);
  }
}

void searchWithWorkers(FileSequence &sequence, const FileReader &read, int workers, const std::stop_token &stop,
                       VisitHandler &handler) {
  ReadAhead readAhead(sequence, read, workers, stop);
  while (std::optional<Visit> visit = readAhead.next()) handler.handle(*visit);
}

}  // namespace

SearchSummary SearchFiles(const SearchRequest &request, const SearchCallbacks &callbacks, std::stop_token stop) {
  if (request.searchString.isEmpty()) {
    SearchSummary refused;
    refused.refusedEmptyString = true;
    return refused;
  }
  // The matcher is declared before the reader that refers to it, and so is destroyed after it.
  const LineMatcher matcher(request.searchString, request.mode);
  const std::unique_ptr<FileSequence> sequence = sequenceFor(request, callbacks);
  const FileReader read = readerFor(request, matcher);
  VisitHandler handler(callbacks, stop);
  const int workers = workerCount(request.threads);
  if (workers == 1)
    searchOnThisThread(*sequence, read, stop, handler);
  else
    searchWithWorkers(*sequence, read, workers, stop, handler);
  return handler.summary();
}

QString searchPrompt(const QString &path, const QString &searchString) {
  return path + QStringLiteral(" 中に \"") + searchString +
         QStringLiteral("\" が見つかりました。ファイルを開きますか？");
}

QString skippedPathsMessage(const SearchSummary &summary) {
  if (summary.skippedCount == 0) return {};
  // The count is filled in before paths are appended; a path that contains "%1" is therefore left
  // as it is.
  QString message = QStringLiteral("読めなかったため検索できなかったファイルまたはフォルダーが %1 件あります。\n")
                        .arg(summary.skippedCount);
  for (const SkippedPath &skipped : summary.firstSkipped)
    message += u'\n' + skipped.path + QStringLiteral("\n　") + document::systemErrorText(skipped.error);
  // With seven skipped and five named, the closing line reports 2 more.
  const qsizetype unnamed = summary.skippedCount - qsizetype(summary.firstSkipped.size());
  if (unnamed > 0) message += QStringLiteral("\n\nほか %1 件").arg(unnamed);
  return message;
}

QString withTrailingSeparator(const QString &folder) {
  // An empty folder becomes "/", and "/" stays as it is.
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

search::CompareMode compareModeFromCheckBox(int checkBoxValue) {
  return checkBoxValue == 0 ? search::TextCompare : search::BinaryCompare;
}

}  // namespace koromi::findopen
