/*
 * Checks SearchFiles against folder trees made on the real file system. A test fills tree_, sets
 * the answer or the hooks, calls search() and then compares the prompts kept in recorder_ and the
 * returned SearchSummary with what it expects. Since file() writes a line holding the needle
 * unless told otherwise, the prompts show which files were visited and in what order. The
 * ContentSearch tests run with one thread and again with four and must give the same result. The
 * permission test runs its search in a child process, and the last tests check the message texts
 * and small helpers without a folder.
 */
#include "core/findopen/contentsearch.h"
#include "core/findopen/filepattern.h"
#include "core/findopen/folderlisting.h"
#include "bytefolder.h"
#include "core/document/cp932.h"
#include "core/document/pathbytes.h"
#include "core/document/textform.h"


#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <stdexcept>

namespace koromi::findopen {
namespace {

// These are the bytes of a CP932 file, while the needle below is a decoded string, so a default
// file matches only if the search brings both to one form.
const QByteArray kNeedleLine = "\x8C\x9F\x8D\xF5\x82\xB7\x82\xE9\r\n";  // 検索する
const QString kNeedle = QString::fromUtf8("検索");

// A folder tree in a temporary folder, named by bytes.
class Tree {
 public:
  // ASSERT macros return from the function and so cannot stand in a constructor; EXPECT records
  // the failure and the test runs on.
  Tree() { EXPECT_TRUE(dir_.isValid()); }
  QByteArray root() const { return dir_.path(); }
  QByteArray path(const QByteArray &relative) const { return root() + "/" + relative; }

  // The parent folder must exist already, so tests call folder() before they put files into it.
  // The name goes to open() as bytes, which lets a test use names that are not valid UTF-8. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void file(const QByteArray &relative, const QByteArray &bytes = kNeedleLine) const {
    const int fd = ::open(path(relative).constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << relative.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  void folder(const QByteArray &relative) const {
    ASSERT_EQ(::mkdir(path(relative).constData(), 0755), 0) << relative.constData();
  }
  // The target is stored as written and resolved from the folder the link stands in: "D/up" with
  // ".." leads to the root. It need not exist, which is how a dangling link is made.
  void link(const QByteArray &relative, const QByteArray &target) const {
    ASSERT_EQ(::symlink(target.constData(), path(relative).constData()), 0);
  }

 private:
  test::ByteNamedTempFolder dir_;
};

// Stands in for the user: it notes each prompt and each opened file, and answers No unless a test
// replaces answer. The lists are appended to without a lock, so the callbacks must not run on
// several threads at once.
struct Recorder {
  std::function<Answer(const QString &)> answer = [](const QString &) { return Answer::No; };
  QStringList asked, opened;

  // The lambdas hold this, so the Recorder has to outlive the search. They look up answer at each
  // call.
  SearchCallbacks callbacks() {
    return {[this](const QString &p) {
              // Noted before answering, so that an answer that throws still leaves its path in
              // asked.
              asked.append(p);
              return answer(p);
            },
            [this](const QString &p) { opened.append(p); },
            {}};
  }
};

// The order the search is defined to take, worked out from what readdir
// lists: a folder's .txt files as listed, then its sub-folders, last first.
QStringList definedTreeOrder(const QByteArray &folder) {
  // readdir's order depends on the file system, so the expected order cannot be written down as
  // literals. If a folder lists a.txt, D1, b.txt, D2, the result is a.txt, b.txt, then all of D2,
  // then all of D1. The tree must not change between this call and the search.
  QStringList files;
  std::vector<QByteArray> subFolders;
  DIR *dir = opendir(folder.constData());
  while (const dirent *entry = dir ? readdir(dir) : nullptr) {
    const QByteArray name(entry->d_name), full = folder + "/" + name;
    struct stat st;
    // Skipping names with a leading dot also drops "." and "..", without which the recursion would
    // not end. lstat does not follow links, so a link to a folder is not entered here.
    if (name.startsWith('.') || lstat(full.constData(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      subFolders.push_back(full);
    else if (name.toLower().endsWith(".txt"))
      files.append(document::pathFromBytes(full));
  }
  // Closed before the recursion, so only one folder is open at a time however deep the tree is. A
  // folder that cannot be opened adds nothing.
  if (dir) closedir(dir);
  for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it) files += definedTreeOrder(*it);
  return files;
}

// The parameter is the number of threads the search may use.
class ContentSearch : public testing::TestWithParam<int> {
 protected:
  // Builds a new request for each call, but recorder_ and stop_ live on: a second search adds to
  // the same lists, so tests clear asked between searches or expect both results. The hooks are
  // copied in here and must be set before the call.
  SearchSummary search(SearchScope scope, const QString &needle = kNeedle,
                       search::CompareMode mode = search::BinaryCompare, QStringList names = {}) {
    SearchRequest request;
    request.searchString = needle;
    request.folder = document::pathFromBytes(tree_.root());
    request.mode = mode;
    request.scope = scope;
    request.fileNames = std::move(names);
    request.threads = GetParam();
    request.beforeListing = beforeListing_;
    request.beforeReading = beforeReading_;
    return SearchFiles(request, recorder_.callbacks(), stop_.get_token());
  }
  QString path(const QByteArray &relative) const { return document::pathFromBytes(tree_.path(relative)); }

  Tree tree_;
  Recorder recorder_;
  std::function<void(const QByteArray &)> beforeListing_, beforeReading_;
  std::stop_source stop_;
};

TEST_P(ContentSearch, TreeOrderIsFilesAsListedThenSubFoldersLastFirst) {
  for (const char *name : {"a.txt", "b.TXT", "c.ini"}) tree_.file(name);
  for (const char *name : {"D1", "D2", "D1/E"}) tree_.folder(name);
  for (const char *name : {"D1/x.txt", "D2/y.txt", "D1/E/e.txt", "D1/E/f.txt"}) tree_.file(name);
  search(SearchScope::FolderTree);
  EXPECT_EQ(recorder_.asked, definedTreeOrder(tree_.root()));
  // Two in the root, one each in D1 and D2, two in D1/E. The count keeps the comparison above from
  // passing with two empty lists.
  EXPECT_EQ(recorder_.asked.size(), 6);
  EXPECT_FALSE(recorder_.asked.contains(path("c.ini")));
}

// Each file is searched in the form opening it gives; a binary file is
// neither a match nor a file that could not be read.
TEST_P(ContentSearch, EveryTextFormIsSearchedAndBinaryFilesPassedOver) {
  const QString text = QString::fromUtf8("前の行\r\nここを検索する\r\n");
  const QString lfText = QString::fromUtf8("前の行\nここを検索する\n");
  const struct {
    const char *name;
    QByteArray bytes;
    bool matches;
  } files[] = {
      {"cp932.txt", cp932::encode(text).bytes, true},
      {"cp932-lf.txt", cp932::encode(lfText).bytes, true},
      {"utf8.txt", lfText.toUtf8(), true},
      {"utf8-crlf.txt", text.toUtf8(), true},
      {"utf8-bom.txt", "\xEF\xBB\xBF" + text.toUtf8(), true},
      {"utf16le.txt", "\xFF\xFE" + document::encodeUtf16(text, false), true},
      {"utf16be.txt", "\xFE\xFF" + document::encodeUtf16(lfText, true), true},
      {"binary.txt", cp932::encode(text).bytes + QByteArray(3, '\0'), false},
      {"other.txt", cp932::encode(QString::fromUtf8("ほかの文\r\n")).bytes, false},
  };
  tree_.folder("D");
  QStringList matching;
  for (const auto &file : files) {
    const QByteArray name = QByteArray("D/") + file.name;
    tree_.file(name, file.bytes);
  }
  // Takes the matching files in the order the tree is visited, not in the order of the table. The
  // slash makes the whole file name count rather than just its ending.
  for (const QString &visited : definedTreeOrder(tree_.root()))
    for (const auto &file : files)
      if (file.matches && visited.endsWith(u'/' + QString::fromLatin1(file.name))) matching.append(visited);
  const SearchSummary summary = search(SearchScope::FolderTree, QString::fromUtf8("検索"));
  EXPECT_EQ(recorder_.asked, matching);
  EXPECT_EQ(recorder_.asked.size(), 7);
  EXPECT_EQ(summary.skippedCount, 0);
  // The seven matching files and other.txt, which is read but does not hold the needle.
  EXPECT_EQ(summary.filesRead, 8);  // the binary file is not one of them
}

TEST_P(ContentSearch, FileListScopeReadsTheListedIniFilesTheTreeNever) {
  for (const char *name : {"a.txt", "c.ini", "d.htm"}) tree_.file(name);
  const QStringList listed =
      listMatchingFiles(document::pathFromBytes(tree_.root()), FilePattern(u"*.txt;*.ini")).names;
  search(SearchScope::FileList, kNeedle, search::BinaryCompare, listed);
  EXPECT_EQ(recorder_.asked, (QStringList{path("a.txt"), path("c.ini")}));
  // Without this the prompt for a.txt from the first search would be counted again.
  recorder_.asked.clear();
  search(SearchScope::FolderTree);
  EXPECT_EQ(recorder_.asked, QStringList{path("a.txt")});
}

TEST_P(ContentSearch, FileListScopeFollowsListOrder) {
  for (const char *name : {"1.txt", "2.txt", "3.txt"}) tree_.file(name);
  // The order is neither sorted nor the order of creation, so sorting or listing the folder anew
  // would show.
  search(SearchScope::FileList, kNeedle, search::BinaryCompare, {"3.txt", "1.txt", "2.txt"});
  EXPECT_EQ(recorder_.asked, (QStringList{path("3.txt"), path("1.txt"), path("2.txt")}));
}

TEST_P(ContentSearch, FolderNamedLikeATextFileIsEnteredNotRead) {
  tree_.folder("old.txt");
  tree_.file("old.txt/inner.txt");
  const SearchSummary summary = search(SearchScope::FolderTree);
  EXPECT_EQ(recorder_.asked, QStringList{path("old.txt/inner.txt")});
  // Trying to read the folder as a text file would have ended in an error and a skipped path.
  EXPECT_EQ(summary.skippedCount, 0);
}

TEST_P(ContentSearch, HiddenFilesAndFoldersAreNotVisited) {
  tree_.file(".hidden.txt");
  tree_.folder(".config");
  tree_.file(".config/seen.txt");
  tree_.file("shown.txt");
  search(SearchScope::FolderTree);
  EXPECT_EQ(recorder_.asked, QStringList{path("shown.txt")});
}

TEST_P(ContentSearch, OnePromptForAFileWithManyMatchingLines) {
  tree_.file("many.txt", kNeedleLine.repeated(50));
  const SearchSummary summary = search(SearchScope::FolderTree);
  EXPECT_EQ(recorder_.asked, QStringList{path("many.txt")});
  // The summary counts files, not the 50 lines that match.
  EXPECT_EQ(summary.matchedFiles, 1);
}

TEST_P(ContentSearch, OnlyYesOpensAndTheSearchGoesOnAfterBoth) {
  for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt"}) tree_.file(name);
  recorder_.answer = [&](const QString &p) {
    return p == path("2.txt") || p == path("4.txt") ? Answer::Yes : Answer::No;
  };
  search(SearchScope::FileList, kNeedle, search::BinaryCompare, {"1.txt", "2.txt", "3.txt", "4.txt"});
  // Four prompts show that neither a Yes nor a No ends the search.
  EXPECT_EQ(recorder_.asked.size(), 4);
  EXPECT_EQ(recorder_.opened, (QStringList{path("2.txt"), path("4.txt")}));
}

TEST_P(ContentSearch, TextCompareIgnoresCaseBinaryCompareDoesNot) {
  tree_.file("upper.txt", "ABC\r\n");
  tree_.file("wide.txt", "\x82\x60\x82\x61\x82\x62\r\n");  // ＡＢＣ
  // TextCompare ignores width as well as case: the narrow "abc" finds both ABC and the full-width
  // ＡＢＣ.
  search(SearchScope::FolderTree, "abc", search::TextCompare);
  EXPECT_EQ(recorder_.asked.size(), 2);
  recorder_.asked.clear();
  search(SearchScope::FolderTree, "abc", search::BinaryCompare);
  EXPECT_TRUE(recorder_.asked.isEmpty());
}

TEST_P(ContentSearch, SingleSpaceIsSearchedFor) {
  tree_.file("spaced.txt", "a b\r\n");
  tree_.file("solid.txt", "ab\r\n");
  // A needle of blanks must not be trimmed away or taken for the empty string, which is refused.
  search(SearchScope::FolderTree, " ", search::TextCompare);
  EXPECT_EQ(recorder_.asked, QStringList{path("spaced.txt")});
}

TEST_P(ContentSearch, EmptySearchStringIsRefused) {
  tree_.file("a.txt");
  const SearchSummary summary = search(SearchScope::FolderTree, "");
  EXPECT_TRUE(summary.refusedEmptyString);
  EXPECT_TRUE(recorder_.asked.isEmpty());
  // a.txt holds text that could be read, so a zero here means that the refusal came before any
  // file was read.
  EXPECT_EQ(summary.filesRead, 0);
}

TEST_P(ContentSearch, LinkLoopsEndAndLinksToFilesAreRead) {
  tree_.file("a.txt");
  tree_.folder("D");
  tree_.file("D/b.txt");
  tree_.link("D/up", "..");
  tree_.link("self", ".");
  tree_.link("link.txt", "a.txt");
  tree_.link("dangling", "nowhere");
  search(SearchScope::FolderTree);
  QStringList asked = recorder_.asked;
  // Sorted because the listing order does not matter here; 'D' comes before 'a' by code. A loop
  // followed even once would add entries such as self/a.txt, while link.txt counts as a file of
  // its own beside a.txt.
  asked.sort();
  EXPECT_EQ(asked, (QStringList{path("D/b.txt"), path("a.txt"), path("link.txt")}));
}

TEST_P(ContentSearch, FifoIsPassedOverInBothScopes) {
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here, so a
  // search that simply opened it would hang.
  ASSERT_EQ(mkfifo(tree_.path("pipe.txt").constData(), 0644), 0);
  tree_.file("a.txt");
  const SearchSummary tree = search(SearchScope::FolderTree);
  const SearchSummary list = search(SearchScope::FileList, kNeedle, search::BinaryCompare, {"pipe.txt", "a.txt"});
  // One prompt from each of the two searches, as the recorder is not cleared between them.
  EXPECT_EQ(recorder_.asked, (QStringList{path("a.txt"), path("a.txt")}));
  EXPECT_EQ(tree.skippedCount + list.skippedCount, 0);
}

TEST_P(ContentSearch, FileGoneSinceListingIsReportedAndTheSearchGoesOn) {
  tree_.file("here.txt");
  // gone.txt is never created; to the search, a name in the list without a file looks the same as
  // a file deleted after listing.
  const SearchSummary summary =
      search(SearchScope::FileList, kNeedle, search::BinaryCompare, {"gone.txt", "here.txt"});
  EXPECT_EQ(recorder_.asked, QStringList{path("here.txt")});
  ASSERT_EQ(summary.skippedCount, 1);
  EXPECT_EQ(summary.firstSkipped.at(0).path, path("gone.txt"));
  EXPECT_EQ(summary.firstSkipped.at(0).error, ENOENT);
  EXPECT_EQ(summary.filesRead, 1);
}

TEST_P(ContentSearch, NameThatIsNotUtf8IsFoundAndOpens) {
  const QByteArray name = "\x83\x81\x83\x82.txt";  // メモ.txt in Shift-JIS
  tree_.file(name);
  recorder_.answer = [](const QString &) { return Answer::Yes; };
  search(SearchScope::FolderTree);
  ASSERT_EQ(recorder_.opened, QStringList{document::pathFromBytes(tree_.path(name))});
  // The path must turn back into the very bytes of the name. 0x83 cannot begin a UTF-8 character,
  // so a conversion that replaced it would name a file that does not exist.
  const int fd = ::open(document::pathToBytes(recorder_.opened.at(0)).constData(), O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

TEST_P(ContentSearch, PromptsKeepVisitingOrderWhateverTheThreads) {
  for (int f = 0; f < 12; ++f) {
    const QByteArray folder = "F" + QByteArray::number(f);
    tree_.folder(folder);
    for (int i = 0; i < 25; ++i) {
      // Numbers the files 0 to 299 and puts the needle in every third. The filler before it grows
      // with i, from nothing to 7200 bytes, so files differ in how long they take to read.
      const bool hit = (f * 25 + i) % 3 == 0;
      tree_.file(folder + "/" + QByteArray::number(i) + ".txt",
                 hit ? QByteArray("x\r\n").repeated(i * 100) + kNeedleLine : "nothing\r\n");
    }
  }
  recorder_.answer = [](const QString &p) { return p.endsWith(u"0.txt") ? Answer::Yes : Answer::No; };
  const SearchSummary summary = search(SearchScope::FolderTree);
  QStringList expected = definedTreeOrder(tree_.root());
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const QString &p) {
                                  // Gets the numbers back from the path: F3/7.txt gives f = 3 and
                                  // i = 7, and 82 % 3 is 1, so it is dropped; F3/6.txt gives 81
                                  // and stays.
                                  const int f = p.section(u'/', -2, -2).mid(1).toInt();
                                  const int i = p.section(u'/', -1).chopped(4).toInt();
                                  return (f * 25 + i) % 3 != 0;
                                }),
                 expected.end());
  EXPECT_EQ(recorder_.asked, expected);
  EXPECT_EQ(summary.filesRead, 300);
  EXPECT_EQ(summary.matchedFiles, 100);
  for (const QString &p : recorder_.opened) EXPECT_TRUE(p.endsWith(u"0.txt"));
}

TEST_P(ContentSearch, FailingCallbackEndsTheSearchWithoutWaitingForTheRest) {
  for (int i = 0; i < 200; ++i) tree_.file(QByteArray::number(i) + ".txt");
  recorder_.answer = [](const QString &) -> Answer { throw std::runtime_error("closed"); };
  // The exception must come out of SearchFiles to its caller, after a single prompt although 200
  // files match.
  EXPECT_THROW(search(SearchScope::FolderTree), std::runtime_error);
  EXPECT_EQ(recorder_.asked.size(), 1);
}

TEST_P(ContentSearch, FileThatFailsWhileBeingReadIsPassedOverAndNamed) {
  for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt"}) tree_.file(name);
  // The hook makes reading fail in ways that no real file can be relied on to do. The summary
  // reports bad_alloc as ENOMEM and the other exception as EIO, each with its path.
  beforeReading_ = [](const QByteArray &path) {
    if (path.endsWith("2.txt")) throw std::bad_alloc();
    if (path.endsWith("3.txt")) throw std::runtime_error("library failure");
  };
  const SearchSummary summary =
      search(SearchScope::FileList, kNeedle, search::BinaryCompare, {"1.txt", "2.txt", "3.txt", "4.txt"});
  EXPECT_EQ(recorder_.asked, (QStringList{path("1.txt"), path("4.txt")}));
  ASSERT_EQ(summary.skippedCount, 2);
  EXPECT_EQ(summary.firstSkipped.at(0).path, path("2.txt"));
  EXPECT_EQ(summary.firstSkipped.at(0).error, ENOMEM);
  EXPECT_EQ(summary.firstSkipped.at(1).path, path("3.txt"));
  EXPECT_EQ(summary.firstSkipped.at(1).error, EIO);
}

TEST_P(ContentSearch, StopDuringTheWalkAsksNothingMore) {
  tree_.file("a.txt");
  for (const char *name : {"D1", "D2"}) tree_.folder(name);
  for (const char *name : {"D1/x.txt", "D2/y.txt"}) tree_.file(name);
  beforeListing_ = [&](const QByteArray &folder) {
    // The root reaches the hook with a trailing slash, so the comparison adds one. A further
    // request_stop() for another folder has no effect.
    if (folder != tree_.root() + "/") stop_.request_stop();  // the first sub-folder
  };
  const SearchSummary summary = search(SearchScope::FolderTree);
  EXPECT_TRUE(summary.stopped);
  // What was read ahead before the stop may or may not have been asked about.
  EXPECT_FALSE(recorder_.asked.contains(path("D1/x.txt")) || recorder_.asked.contains(path("D2/y.txt")));
  // With one thread nothing runs ahead: a.txt is asked about before the walk reaches the first
  // sub-folder, so the result is exact.
  if (GetParam() == 1) {
    EXPECT_EQ(recorder_.asked, QStringList{path("a.txt")});
  }
}

// Long UTF-8 files, which the workers with nothing else to read help to
// search in pieces, are judged as one thread judges them: a word across
// the start of a piece, a CP932 file with a UTF-8 start, a NUL deep inside.
TEST_P(ContentSearch, LongUtf8FilesAreJudgedWholeWhateverTheThreads) {
  const QByteArray line = QString::fromUtf8("これは長いファイルの一行です。\n").toUtf8();
  // Whole lines only: 46 bytes each, 410312 times, which is 16 bytes short of 18 MiB.
  const QByteArray prose = line.repeated((qsizetype(18) << 20) / line.size());  // 18 MiB
  // 262144 + 8388608 = 8650752. The needle takes six bytes in UTF-8 and is put in three bytes
  // earlier, so one of its two characters lies on each side of this offset.
  const qsizetype pieceStart = (qsizetype(1) << 18) + (qsizetype(1) << 23);   // after the first read and a piece
  tree_.file("across.txt", prose.left(pieceStart - 3) + kNeedle.toUtf8() + prose);
  // After 1 MiB of valid UTF-8 come 16 MiB of CP932 lines and a CP932 needle at the very end. It
  // is found only if the form is settled by the whole file and not by its start.
  tree_.file("cp932.txt", prose.left(1 << 20) + cp932::encode(QString::fromUtf8("長い一行です。\r\n")).bytes.repeated(
                                                      1 << 20) + kNeedleLine);
  QByteArray withNul = prose + kNeedle.toUtf8();
  // At 9 MiB, past pieceStart. The needle at the end is still there, so only the NUL can keep this
  // file from being asked about.
  withNul[9 << 20] = '\0';
  tree_.file("nul.txt", withNul);
  tree_.file("none.txt", prose);
  const SearchSummary summary = search(SearchScope::FileList, kNeedle, search::BinaryCompare,
                                       {"across.txt", "cp932.txt", "nul.txt", "none.txt"});
  EXPECT_EQ(recorder_.asked, (QStringList{path("across.txt"), path("cp932.txt")}));
  EXPECT_EQ(summary.filesRead, 3);  // the binary file is not one of them
}

INSTANTIATE_TEST_SUITE_P(Threads, ContentSearch, testing::Values(1, 4),
                         [](const auto &info) { return "threads" + std::to_string(info.param); });

TEST(ContentSearchOneThread, FileRemovedDuringAPromptIsReported) {
  Tree tree;
  tree.file("first.txt");
  tree.file("second.txt");
  Recorder recorder;
  recorder.answer = [&](const QString &asked) {
    // Which file comes first depends on readdir, so the one not being asked about is removed. With
    // a single thread it has not been read yet, and the search meets the missing file after the
    // answer.
    const QByteArray other = asked.endsWith(u"first.txt") ? "second.txt" : "first.txt";
    ::unlink(tree.path(other).constData());
    return Answer::No;
  };
  SearchRequest request;
  request.searchString = kNeedle;
  request.folder = document::pathFromBytes(tree.root());
  request.scope = SearchScope::FolderTree;
  request.threads = 1;
  const SearchSummary summary = SearchFiles(request, recorder.callbacks());
  EXPECT_EQ(recorder.asked.size(), 1);
  EXPECT_EQ(summary.skippedCount, 1);
}

// Runs fn in a child process and returns what it wrote, or nothing when the
// child did not finish within the timeout.
std::optional<std::string> runInChild(const std::function<std::string()> &fn) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string out = fn();
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], out.data(), out.size());
    // Ends the child here, so that it never returns into the test body, and skips the exit
    // handlers and the stdio buffers copied from the parent.
    _exit(0);
  }
  // The parent's copy of the write end has to go, or read() would never see the end of the data.
  close(pipeFds[1]);
  std::string out;
  pollfd poller{pipeFds[0], POLLIN, 0};
  char buffer[4096];
  bool finished = false;
  // The 30 seconds apply to each wait, not to the whole run. When the child closes its end, poll()
  // wakes up as well and read() then returns 0.
  while (poll(&poller, 1, 30000) > 0) {
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) {
      finished = true;
      break;
    }
    out.append(buffer, size_t(got));
  }
  close(pipeFds[0]);
  // A hanging child must be killed first, or waitpid() below would hang with it.
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that crashes also closes the pipe and so looks finished; only its exit status tells
  // the two apart.
  if (!finished || !WIFEXITED(status)) return std::nullopt;
  return out;
}

// Permission checks do not hold for root, so as root the search runs in a
// child process that has dropped to an ordinary user.
TEST(ContentSearchPermissions, UnreadableFolderIsReportedAndTheRestSearched) {
  Tree tree;
  // The ordinary user that the child may become has to be able to enter the root folder.
  ASSERT_EQ(chmod(tree.root().constData(), 0755), 0);
  tree.file("open.txt");
  tree.folder("locked");
  tree.file("locked/hidden-from-us.txt");
  // Locked only after its file is in place, since an ordinary user could not create one in it
  // afterwards.
  ASSERT_EQ(chmod(tree.path("locked").constData(), 0), 0);
  const bool root = geteuid() == 0;
  const auto result = runInChild([&] {
    // The user goes last: once it is dropped, the process no longer has the right to change its
    // groups. The chain stops at the first call that fails.
    if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      return std::string("cannot drop privileges");
    // The child has its own copy of memory, so what the recorder notes is lost to the parent. The
    // result goes back as one string: prompts, number skipped, then path and error of each skipped
    // entry, separated by '|'.
    Recorder recorder;
    SearchRequest request;
    request.searchString = kNeedle;
    request.folder = document::pathFromBytes(tree.root());
    request.scope = SearchScope::FolderTree;
    request.threads = 2;
    const SearchSummary summary = SearchFiles(request, recorder.callbacks());
    std::string out = recorder.asked.join(u',').toStdString();
    out += "|" + std::to_string(summary.skippedCount);
    for (const SkippedPath &s : summary.firstSkipped)
      out += "|" + s.path.toStdString() + "|" + std::to_string(s.error);
    return out;
  });
  // Unlocked before any check can leave the test, so that the tree can be removed.
  chmod(tree.path("locked").constData(), 0755);
  ASSERT_TRUE(result.has_value()) << "the search did not end";
  if (*result == "cannot drop privileges") GTEST_SKIP() << *result;
  // The locked folder counts as one skipped path; the file inside it is never seen and is not
  // counted.
  const std::string expected = document::pathFromBytes(tree.path("open.txt")).toStdString() + "|1|" +
                               document::pathFromBytes(tree.path("locked")).toStdString() + "|" +
                               std::to_string(EACCES);
  EXPECT_EQ(*result, expected);
}

TEST(SearchTexts, PromptAndSeparatorAndMode) {
  EXPECT_EQ(searchPrompt("/home/u/memo.txt", "abc"),
            QString::fromUtf8("/home/u/memo.txt 中に \"abc\" が見つかりました。ファイルを開きますか？"));
  // The root already ends in a separator and must not become "//".
  EXPECT_EQ(withTrailingSeparator("/"), "/");
  EXPECT_EQ(withTrailingSeparator("/home/memo"), "/home/memo/");
  EXPECT_EQ(withTrailingSeparator("/home/memo/"), "/home/memo/");
  EXPECT_EQ(compareModeFromCheckBox(0), search::TextCompare);
  // A check box state of 1, Qt's partly checked, counts like 2, fully checked.
  EXPECT_EQ(compareModeFromCheckBox(1), search::BinaryCompare);
  EXPECT_EQ(compareModeFromCheckBox(2), search::BinaryCompare);
}

TEST(SearchTexts, SkippedMessageNamesTheFirstFewAndCountsTheRest) {
  SearchSummary summary;
  EXPECT_TRUE(skippedPathsMessage(summary).isEmpty());
  // Set higher than the number of paths stored below, so the message has to take its total from
  // the count and not from the list. Of 7, f0 to f4 are named, which leaves 2 for the rest.
  summary.skippedCount = 7;
  for (int i = 0; i < kSkippedPathsNamed; ++i)
    summary.firstSkipped.push_back({"/data/f" + QString::number(i) + ".txt", EACCES});
  const QString message = skippedPathsMessage(summary);
  EXPECT_TRUE(message.contains(u"7 件"));
  EXPECT_TRUE(message.contains(u"/data/f0.txt"));
  EXPECT_TRUE(message.contains(u"/data/f4.txt"));
  EXPECT_TRUE(message.contains(u"ほか 2 件"));
}

}  // namespace
}  // namespace koromi::findopen
