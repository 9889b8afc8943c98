#pragma once
// The file content search of the find-and-open dialog: reads the files of
// one folder, or the ".txt" files of a whole folder tree, and for every file
// that holds the search string asks whether to open it.
//
// The dialog gathers the inputs and shows the questions; everything else is
// here. Files may be read and matched ahead on worker threads, but the
// questions come one at a time, on the calling thread, in the order the
// search visits the files, and only for files that match. A file that
// cannot be read, for whatever reason, is passed over and counted.

#include "core/search/compare.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>
#include <vector>

namespace koromi::findopen {

inline constexpr char16_t kSearchOpenTitle[] = u"検索して開く";
inline constexpr char16_t kEmptySearchStringMessage[] = u"検索する文字列を入力してください。";

enum class SearchScope { FileList, FolderTree };
enum class Answer { Yes, No };

struct SearchRequest {
  QString searchString;
  QString folder;  // the folder list's path
  search::CompareMode mode = search::TextCompare;
  SearchScope scope = SearchScope::FileList;
  QStringList fileNames;  // FileList scope: the file list's entries, in list order
  int threads = 0;        // 0: one per processor; 1: everything on the calling thread
  // For tests: run on the searching threads before a folder of the tree is
  // listed and before a file is read; they may block or throw.
  std::function<void(const QByteArray &folder)> beforeListing;
  std::function<void(const QByteArray &path)> beforeReading;
};

struct SearchCallbacks {
  std::function<Answer(const QString &path)> ask;  // shows searchPrompt(path, ...)
  std::function<void(const QString &path)> open;   // opens the file in a new window
  // The folder of the tree about to be listed, on the listing thread.
  std::function<void(const QString &folder)> listing;
};

struct SkippedPath {
  QString path;
  int error = 0;  // errno
};

struct SearchSummary {
  bool refusedEmptyString = false;  // nothing was searched
  bool stopped = false;             // a stop request ended it early
  qsizetype filesRead = 0;
  qsizetype matchedFiles = 0;
  qsizetype skippedCount = 0;        // files and folders that could not be read
  std::vector<SkippedPath> firstSkipped;  // the first few of them, in visiting order
};

inline constexpr int kSkippedPathsNamed = 5;

// Runs the search to its end, or until stop is requested: then no further
// question is asked and the workers end at once. Refuses an empty search
// string (the dialog then shows kEmptySearchStringMessage and stays open).
SearchSummary SearchFiles(const SearchRequest &request, const SearchCallbacks &callbacks,
                          std::stop_token stop = {});

// The question asked for a matching file.
QString searchPrompt(const QString &path, const QString &searchString);

// The message for the end of a search that had to pass over files or
// folders; empty when none was passed over.
QString skippedPathsMessage(const SearchSummary &summary);

// The folder list's path with "/" appended when it does not end in one.
QString withTrailingSeparator(const QString &folder);

// The mode chosen by the check box chkKubetu: unchecked (0) ignores case,
// width and kana type; any other value compares exactly.
search::CompareMode compareModeFromCheckBox(int checkBoxValue);

}  // namespace koromi::findopen
